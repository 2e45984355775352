#pragma once
// dialog.*: open and save pickers and ask / confirm / message boxes for the
// front end, over the toolkit-free Dialogs. Each answers when the user closes
// the dialog; no thread waits.
#include "core/command_registry.h"
#include "facilities/dialog/dialog_answers.h"
#include "platform/dialogs.h"

#include <functional>
#include <memory>
#include <string>

namespace gw::facilities {

// Told about every path the user picked, so that the file-system scope can admit exactly those.
using PickedPathSink = std::function<void(const std::string& path, bool is_directory)>;

// Told about every path chosen in a save dialog, which has asked the user
// before handing over a name that exists: the user's consent to replace it.
using SavedPathSink = std::function<void(const std::string& path)>;

// `dialogs` must outlive the registry. With `answers` (test runs only), pickers
// and message boxes take their answers from it instead of showing anything.
void register_dialog_facility(CommandRegistry& registry, platform::Dialogs& dialogs, PickedPathSink picked,
                              std::shared_ptr<DialogAnswers> answers = nullptr, SavedPathSink saved = nullptr);

}  // namespace gw::facilities
