import { useEffect, useRef } from "react";

/** Ctrl (⌘ on macOS) with a letter or bracket, mapped to what it does on the table screen. */
export type TableKeyMap = Record<string, () => void>;

/**
 * The table screen's shortcuts. None acts while a page loads or a dialog is open; the map is read at the key
 * press, so it may change on every render without re-registering the listener.
 */
export function useTableKeys(keyMap: TableKeyMap, { loading, anyDialog }: { loading: boolean; anyDialog: boolean }): void {
  const keys = useRef<TableKeyMap>({});
  keys.current = keyMap;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) return;
      const key = e.key.toLowerCase();
      // Ctrl+C copies the page only when it would copy nothing else: no selected text, no field in use.
      if (key === "c" && (isEditable(e.target) || (window.getSelection()?.toString() ?? "") !== "")) return;
      const action = keys.current[key];
      if (!action) return;
      e.preventDefault();
      if (loading || anyDialog) return;
      action();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [loading, anyDialog]);
}

function isEditable(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));
}
