// The Ctrl+F box over the grid: Enter / Shift+Enter go to the next / previous
// matching row, Escape closes.
import { ChevronDown, ChevronUp, Search, X } from "lucide-react";
import { Button } from "../../ui/Button";
import { Spinner } from "../../ui/Spinner";
import { searchCountText, type SearchState } from "./tableSearch";

export interface SearchBoxProps {
  state: SearchState;
  onText(text: string): void;
  onGo(direction: "next" | "previous"): void;
  onClose(): void;
}

export function SearchBox({ state, onText, onGo, onClose }: SearchBoxProps) {
  return (
    <div role="search" data-testid="table-search" className="absolute top-2 right-4 z-20 flex items-center gap-1 rounded-lg border border-border bg-background p-1 text-xs shadow-lg">
      <Search aria-hidden className="ml-1 size-3.5 text-muted-foreground" />
      <input
        autoFocus
        name="table-search"
        aria-label="Find in table"
        placeholder="Find in table"
        value={state.text}
        onChange={(e) => onText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            onGo(e.shiftKey ? "previous" : "next");
          } else if (e.key === "Escape") {
            e.preventDefault();
            e.stopPropagation();
            onClose();
          }
        }}
        className="h-7 w-52 bg-transparent px-1 text-foreground outline-none"
      />
      <span role="status" data-testid="search-count" className="min-w-24 text-right text-muted-foreground tabular-nums">
        {state.searching ? <Spinner /> : state.error ? <span className="text-danger">{state.error}</span> : searchCountText(state.total)}
      </span>
      <Button size="icon-sm" variant="ghost" aria-label="Previous match" onClick={() => onGo("previous")}>
        <ChevronUp aria-hidden className="size-3.5" />
      </Button>
      <Button size="icon-sm" variant="ghost" aria-label="Next match" onClick={() => onGo("next")}>
        <ChevronDown aria-hidden className="size-3.5" />
      </Button>
      <Button size="icon-sm" variant="ghost" aria-label="Close search" onClick={onClose}>
        <X aria-hidden className="size-3.5" />
      </Button>
    </div>
  );
}
