import { ChevronRight, CircleHelp, Info } from "lucide-react";
import { Link, useNavigate } from "react-router";
import { Button } from "../../ui/Button";
import { ScreenHeader } from "../../ui/ScreenHeader";
import { shortcutLabel } from "../../ui/shortcuts";
import { Tooltip } from "../../ui/Tooltip";
import { grouped } from "./grouped";

export interface TableScreenHeaderProps {
  name: string;
  rows: number;
  columns: number;
  /** How many columns are chosen, when fewer than all are shown. */
  active: number | null;
  onInfo(): void;
}

/** The way back to all tables, the table's name and size, its info and the help. */
export function TableScreenHeader({ name, rows, columns, active, onInfo }: TableScreenHeaderProps) {
  const navigate = useNavigate();
  return (
    <ScreenHeader
      title={
        <span className="flex min-w-0 items-center gap-1.5">
          <Link to="/tables" className="shrink-0 text-muted-foreground hover:text-foreground">
            All Tables
          </Link>
          <ChevronRight aria-hidden className="size-3.5 shrink-0 text-muted-foreground" />
          <span className="truncate" data-testid="table-name">
            {name}
          </span>
        </span>
      }
    >
      <span className="hidden shrink-0 items-center gap-1.5 text-xs text-muted-foreground tabular-nums sm:flex">
        <span className="rounded bg-surface px-1.5 py-0.5">{grouped(rows)} rows</span>
        <span className="rounded bg-surface px-1.5 py-0.5">{columns} cols</span>
        {active !== null && <span className="rounded bg-accent/10 px-1.5 py-0.5 text-accent">{active} active</span>}
      </span>
      <Tooltip label="Table info" shortcut={shortcutLabel("I")} side="bottom">
        <Button size="icon-sm" variant="ghost" aria-label="Table info" onClick={onInfo}>
          <Info aria-hidden className="size-4" />
        </Button>
      </Tooltip>
      <Tooltip label="View help and documentation" shortcut={shortcutLabel("0")} side="bottom">
        <Button size="sm" variant="ghost" onClick={() => navigate("/help")}>
          <CircleHelp aria-hidden className="size-4" />
          <span className="hidden md:inline">Help</span>
        </Button>
      </Tooltip>
    </ScreenHeader>
  );
}
