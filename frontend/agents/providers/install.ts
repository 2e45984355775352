// Connects the agents to the provider layer: every model call waits for the
// secrets to be restored, resolves the current choice and builds a fresh handle.
import { setDefaultModelResolver } from "../model";
import { notices } from "../notices";
import { useKeyringStatus } from "../../store/credentials/keyring";
import { credentialsRestored } from "../../store/credentials/restore";
import { createChatModel } from "./createChatModel";
import { resolveActiveModel } from "./resolve";

export async function activeChatModel() {
  await credentialsRestored();
  const active = resolveActiveModel();
  return active.provider === null ? null : createChatModel(active.provider, active.apiKey, active.model);
}

let installed = false;

/** Called once at start-up, before any agent runs. */
export function installModelProviders(): void {
  if (installed) return;
  installed = true;
  // Tell the user plainly, once, when keys cannot be kept beyond this run.
  useKeyringStatus.subscribe((state, previous) => {
    if (state.status === "unavailable" && previous.status !== "unavailable" && state.message) {
      notices.error("Keyring not available", { id: "keyring-unavailable", description: state.message, duration: 15000 });
    }
  });
  void credentialsRestored();
  setDefaultModelResolver(activeChatModel);
}
