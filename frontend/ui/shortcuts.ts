// The app's keyboard shortcuts. The modifier is Command on macOS and Ctrl
// elsewhere; labels show the platform's own form ("⌘N" or "Ctrl+N").

export type ShortcutAction =
  | "newChat"
  | "importFiles"
  | "goTables"
  | "goChats"
  | "goHelp"
  | "goAccount"
  | "toggleSidebar"
  /** The key is taken so the page does nothing with it, and nothing else happens. */
  | "swallow";

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export function isMacPlatform(nav: Pick<Navigator, "platform" | "userAgent"> = navigator): boolean {
  return /mac|iphone|ipad/i.test(nav.platform || nav.userAgent);
}

/** "Ctrl+N" on Linux and Windows, "⌘N" on macOS. */
export function shortcutLabel(key: string, mac = isMacPlatform()): string {
  return mac ? `⌘${key}` : `Ctrl+${key}`;
}

/** The action a key press asks for on the screen at `pathname`, or null when it is not a shortcut there. */
export function shortcutAction(press: KeyPress, pathname: string, mac = isMacPlatform()): ShortcutAction | null {
  const modifier = mac ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  if (!modifier || press.altKey || press.shiftKey) return null;
  switch (press.key.toLowerCase()) {
    // New chat and Open file are the help screen's general shortcuts: they work from every screen with the
    // sidebar (a new chat from elsewhere opens the chat screen on it).
    case "n":
      return "newChat";
    case "o":
      return "importFiles";
    case "1":
      return "goTables";
    case "2":
      return "goChats";
    case "0":
      return "goHelp";
    case ",":
      return "goAccount";
    case "b":
      return pathname === "/account" || pathname === "/help" ? "swallow" : "toggleSidebar";
    default:
      return null;
  }
}
