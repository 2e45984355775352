// Ctrl+F: finding text anywhere in the table's view. The engine searches the
// whole view and answers the matching row; this moves from match to match
// (Enter / Shift+Enter) and goes to the page that holds it. An answer for a
// text the user has since changed is dropped.
import type { TableView } from "./viewTypes";

export type FindDirection = "next" | "previous";

export interface FindRequest {
  view: TableView | undefined;
  text: string;
  fromRow: number;
  direction: FindDirection;
}

export interface FindAnswer {
  row: number | null;
  total_matches: number;
}

export interface SearchState {
  text: string;
  /** The row (0-based in the view) of the match shown; null before the first find or when nothing matches. */
  row: number | null;
  total: number | null;
  searching: boolean;
  error: string | null;
}

export interface TableSearchDeps {
  find(request: FindRequest): Promise<FindAnswer>;
  /** Brings the row into view (turning the page when it is on another). */
  showRow(row: number): void;
  /** The first row of the page shown, where a search with no match yet starts. */
  firstShownRow(): number;
  view(): TableView | undefined;
  onChange(state: SearchState): void;
}

export const EMPTY_SEARCH: SearchState = { text: "", row: null, total: null, searching: false, error: null };

export function createTableSearch(deps: TableSearchDeps) {
  let state: SearchState = EMPTY_SEARCH;
  let asked = 0;
  const update = (change: Partial<SearchState>) => {
    state = { ...state, ...change };
    deps.onChange(state);
  };

  return {
    get state() {
      return state;
    },

    /** New text: the next search starts again from the page shown. */
    setText(text: string) {
      asked++;
      update({ text, row: null, total: null, searching: false, error: null });
    },

    async go(direction: FindDirection): Promise<void> {
      const text = state.text;
      if (text.trim() === "") return;
      const ticket = ++asked;
      // With no match yet, "next" may find the first row of the page itself; "previous" looks above it.
      const fromRow = state.row ?? (direction === "next" ? deps.firstShownRow() - 1 : deps.firstShownRow());
      update({ searching: true, error: null });
      try {
        const answer = await deps.find({ view: deps.view(), text, fromRow, direction });
        if (ticket !== asked) return;
        update({ row: answer.row, total: answer.total_matches, searching: false });
        if (answer.row !== null) deps.showRow(answer.row);
      } catch (error) {
        if (ticket !== asked) return;
        update({ searching: false, error: error instanceof Error ? error.message : String(error) });
      }
    },

    close() {
      asked++;
      update(EMPTY_SEARCH);
    },
  };
}

export type TableSearch = ReturnType<typeof createTableSearch>;

/** Whether a cell as shown holds the text, ignoring case (how the engine matches). */
export function cellMatches(shown: string, text: string): boolean {
  return text !== "" && shown.toLocaleLowerCase().includes(text.toLocaleLowerCase());
}

/** "No matches", "1 matching row", "1,234 matching rows". */
export function searchCountText(total: number | null): string {
  if (total === null) return "";
  if (total === 0) return "No matches";
  return `${total.toLocaleString("en-US")} matching ${total === 1 ? "row" : "rows"}`;
}
