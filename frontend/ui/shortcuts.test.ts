// Which key press does what on which screen, on Linux and on macOS.
import { describe, expect, it } from "vitest";
import { isMacPlatform, shortcutAction, shortcutLabel, type KeyPress } from "./shortcuts";

const ctrl = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: true, metaKey: false, altKey: false, shiftKey: false, ...extra });
const cmd = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: true, altKey: false, shiftKey: false, ...extra });

describe("shortcut actions per route (Linux: Ctrl)", () => {
  const cases: [string, KeyPress, string, ReturnType<typeof shortcutAction>][] = [
    ["Ctrl+N on the chat screen", ctrl("n"), "/chats", "newChat"],
    ["Ctrl+N on the tables landing", ctrl("n"), "/tables", "newChat"],
    ["Ctrl+N on one table", ctrl("N"), "/tables/table-1-abc", "newChat"],
    ["Ctrl+N on the help screen", ctrl("n"), "/help", "newChat"],
    ["Ctrl+O on the tables landing", ctrl("o"), "/tables", "importFiles"],
    ["Ctrl+O on one table", ctrl("O"), "/tables/table-1-abc", "importFiles"],
    ["Ctrl+O on the chat screen", ctrl("o"), "/chats", "importFiles"],
    ["Ctrl+O on the account screen", ctrl("o"), "/account", "importFiles"],
    ["Ctrl+1", ctrl("1"), "/chats", "goTables"],
    ["Ctrl+2", ctrl("2"), "/tables/x", "goChats"],
    ["Ctrl+0", ctrl("0"), "/tables", "goHelp"],
    ["Ctrl+,", ctrl(","), "/chats", "goAccount"],
    ["Ctrl+B on the tables landing", ctrl("b"), "/tables", "toggleSidebar"],
    ["Ctrl+B on the chat screen", ctrl("B"), "/chats", "toggleSidebar"],
    ["Ctrl+B swallowed on the account screen", ctrl("b"), "/account", "swallow"],
    ["Ctrl+B swallowed on the help screen", ctrl("b"), "/help", "swallow"],
    ["Ctrl+Shift+N is not a shortcut", ctrl("N", { shiftKey: true }), "/chats", null],
    ["Ctrl+Alt+1 is not a shortcut", ctrl("1", { altKey: true }), "/chats", null],
    ["Cmd+1 is not the Linux modifier", cmd("1"), "/chats", null],
    ["a plain key", { key: "1", ctrlKey: false, metaKey: false, altKey: false, shiftKey: false }, "/chats", null],
    ["Ctrl with another letter", ctrl("k"), "/tables", null],
  ];
  it.each(cases)("%s", (_, press, path, expected) => {
    expect(shortcutAction(press, path, false)).toBe(expected);
  });
});

describe("on macOS", () => {
  it("takes Command, not Ctrl", () => {
    expect(shortcutAction(cmd("2"), "/tables", true)).toBe("goChats");
    expect(shortcutAction(ctrl("2"), "/tables", true)).toBeNull();
  });

  it("labels keys with ⌘, where Linux shows Ctrl+", () => {
    expect(shortcutLabel("1", true)).toBe("⌘1");
    expect(shortcutLabel("1", false)).toBe("Ctrl+1");
    expect(isMacPlatform({ platform: "MacIntel", userAgent: "" })).toBe(true);
    expect(isMacPlatform({ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15" })).toBe(false);
  });
});
