// The keyboard-shortcut table of the help screen, by group; keys without the modifier.
export interface ShortcutRow {
  action: string;
  key: string;
}

export const SHORTCUT_GROUPS: readonly { title: string; rows: readonly ShortcutRow[] }[] = [
  {
    title: "General",
    rows: [
      { action: "Toggle sidebar", key: "B" },
      { action: "New chat", key: "N" },
      { action: "Open file", key: "O" },
      { action: "Account & API keys", key: "," },
    ],
  },
  {
    title: "Table View",
    rows: [
      { action: "Details panel", key: "I" },
      { action: "Prev page", key: "[" },
      { action: "Next page", key: "]" },
      { action: "Copy rows", key: "C" },
      { action: "Find in table", key: "F" },
      { action: "Split CSV", key: "D" },
      { action: "SQL with AI", key: "K" },
      { action: "Export CSV", key: "S" },
      { action: "Refresh", key: "R" },
    ],
  },
  { title: "SQL Dialog", rows: [{ action: "Generate / Execute", key: "↵" }] },
];
