import { ChevronLeft, ChevronRight } from "lucide-react";
import { Button } from "../../ui/Button";
import { shortcutLabel } from "../../ui/shortcuts";
import { Tooltip } from "../../ui/Tooltip";
import { grouped } from "./grouped";

export interface TablePagerProps {
  /** The page on screen, from 0. */
  page: number;
  pages: number;
  loading: boolean;
  onGo(page: number): void;
  onAskPage(): void;
}

/** Previous, the page number (which asks for a page to go to) and Next, below the grid. */
export function TablePager({ page, pages, loading, onGo, onAskPage }: TablePagerProps) {
  return (
    <nav aria-label="Pagination" className="flex h-11 shrink-0 items-center gap-2 border-t border-border px-3 text-xs text-muted-foreground tabular-nums">
      <span className="mr-auto" data-testid="page-count">
        Page {grouped(page + 1)} of {grouped(pages)}
      </span>
      <Tooltip label="Previous" shortcut={shortcutLabel("[")} side="top">
        <Button size="sm" variant="secondary" disabled={loading || page === 0} onClick={() => onGo(page - 1)}>
          <ChevronLeft aria-hidden className="size-3.5" />
          Previous
        </Button>
      </Tooltip>
      <Tooltip label="Click to navigate to page" side="top">
        <Button size="sm" variant="ghost" data-testid="go-to-page" onClick={onAskPage}>
          Page {grouped(page + 1)}
        </Button>
      </Tooltip>
      <Tooltip label="Next" shortcut={shortcutLabel("]")} side="top">
        <Button size="sm" variant="secondary" disabled={loading || page >= pages - 1} onClick={() => onGo(page + 1)}>
          Next
          <ChevronRight aria-hidden className="size-3.5" />
        </Button>
      </Tooltip>
    </nav>
  );
}
