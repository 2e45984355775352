// The slim bar above the grid: the view's filters as removable chips, a form
// to add one fitting the column's type, and the advanced box for one SQL
// condition over the columns. Engine errors are shown as the engine words them.
import * as Popover from "@radix-ui/react-popover";
import { Filter, Plus, X } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../ui/Button";
import { filterLabel, OP_LABELS, opsForType, toColumnFilter, valueCount, withFilter } from "./filterConditions";
import type { ColumnFilter, EngineColumnType, FilterOp } from "./viewTypes";

export interface FilterBarProps {
  columns: readonly string[];
  types: Readonly<Record<string, EngineColumnType>>;
  filters: readonly ColumnFilter[];
  condition: string;
  /** The engine's answer to the view, when it refused it. */
  error: string | null;
  onChange(next: { filters: ColumnFilter[]; condition: string }): void;
  /** A column whose "add filter" form should open (from the header menu); null when none. */
  addFor: string | null;
  onAddForHandled(): void;
  disabled?: boolean;
}

const INPUT =
  "h-7 min-w-0 rounded-md border border-border bg-background px-2 text-xs text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring";

export function FilterBar(props: FilterBarProps) {
  const { filters, condition, error, onChange, disabled } = props;
  const [draft, setDraft] = useState(condition);
  useEffect(() => setDraft(condition), [condition]);
  const applyCondition = () => {
    if (draft.trim() !== condition.trim()) onChange({ filters: [...filters], condition: draft.trim() });
  };

  return (
    <div data-testid="filter-bar" className="shrink-0 border-b border-border bg-surface/60 px-3 py-1.5 text-xs">
      <div className="flex flex-wrap items-center gap-1.5">
        <Filter aria-hidden className="size-3.5 text-muted-foreground" />
        {filters.map((f, i) => (
          <span key={`${f.column}-${f.op}-${i}`} data-testid="filter-chip" className="inline-flex h-6 items-center gap-1 rounded-md bg-accent/10 pr-0.5 pl-2 text-accent tabular-nums">
            {filterLabel(f)}
            <button
              type="button"
              aria-label={`Remove filter ${filterLabel(f)}`}
              disabled={disabled}
              onClick={() => onChange({ filters: filters.filter((_, j) => j !== i), condition })}
              className="flex size-5 items-center justify-center rounded outline-none hover:bg-accent/20 focus-visible:ring-2 focus-visible:ring-ring"
            >
              <X aria-hidden className="size-3" />
            </button>
          </span>
        ))}
        <AddFilter {...props} onAdd={(f) => onChange({ filters: withFilter(filters, f), condition })} />
        <label className="ml-auto flex min-w-[min(100%,22rem)] flex-1 items-center gap-1.5">
          <span className="shrink-0 text-muted-foreground">SQL condition</span>
          <input
            name="view-condition"
            aria-label="SQL condition"
            spellCheck={false}
            value={draft}
            disabled={disabled}
            placeholder="e.g. price > 10 AND city = 'Bern'"
            onChange={(e) => setDraft(e.target.value)}
            onBlur={applyCondition}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                applyCondition();
              } else if (e.key === "Escape" && draft !== condition) {
                e.stopPropagation();
                setDraft(condition);
              }
            }}
            className={`${INPUT} flex-1 font-mono`}
          />
          {condition && (
            <Button size="icon-sm" variant="ghost" aria-label="Clear SQL condition" disabled={disabled} onClick={() => onChange({ filters: [...filters], condition: "" })}>
              <X aria-hidden className="size-3.5" />
            </Button>
          )}
        </label>
      </div>
      {error && (
        <p role="alert" data-testid="filter-error" className="mt-1 font-mono break-words text-danger">
          {error}
        </p>
      )}
    </div>
  );
}

function AddFilter({ columns, types, addFor, onAddForHandled, disabled, onAdd }: FilterBarProps & { onAdd(filter: ColumnFilter): void }) {
  const [open, setOpen] = useState(false);
  const [column, setColumn] = useState(columns[0] ?? "");
  const [op, setOp] = useState<FilterOp>(opsForType(types[columns[0] ?? ""])[0]);
  const [value, setValue] = useState("");
  const [value2, setValue2] = useState("");
  const [problem, setProblem] = useState<string | null>(null);

  const pickColumn = (next: string) => {
    setColumn(next);
    const ops = opsForType(types[next]);
    if (!ops.includes(op)) setOp(ops[0]);
    setProblem(null);
  };
  useEffect(() => {
    if (addFor === null) return;
    pickColumn(addFor);
    setOpen(true);
    onAddForHandled();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new request from the header opens the form
  }, [addFor]);

  const add = () => {
    const result = toColumnFilter({ column, type: types[column], op, value, value2 });
    if (!result.ok) return setProblem(result.error);
    onAdd(result.filter);
    setValue("");
    setValue2("");
    setProblem(null);
    setOpen(false);
  };
  const onEnter = (e: React.KeyboardEvent) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    add();
  };
  const n = valueCount(op);

  return (
    <Popover.Root open={open && !disabled} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button size="sm" variant="ghost" disabled={disabled} className="h-6 px-1.5">
          <Plus aria-hidden className="size-3.5" />
          Add filter
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content align="start" sideOffset={6} className="z-50 w-80 rounded-lg border border-border bg-background p-3 text-xs shadow-lg" aria-label="Add filter">
          <div className="grid grid-cols-[auto_1fr] items-center gap-2">
            <span className="text-muted-foreground">Column</span>
            <select name="filter-column" aria-label="Filter column" value={column} onChange={(e) => pickColumn(e.target.value)} className={INPUT}>
              {columns.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
            <span className="text-muted-foreground">Condition</span>
            <select name="filter-op" aria-label="Filter condition" value={op} onChange={(e) => (setOp(e.target.value as FilterOp), setProblem(null))} className={INPUT}>
              {opsForType(types[column]).map((o) => (
                <option key={o} value={o}>
                  {OP_LABELS[o]}
                </option>
              ))}
            </select>
            {n > 0 && (
              <>
                <span className="text-muted-foreground">Value</span>
                <div className="flex items-center gap-1.5">
                  <input autoFocus name="filter-value" aria-label="Filter value" value={value} onChange={(e) => setValue(e.target.value)} onKeyDown={onEnter} className={`${INPUT} flex-1 tabular-nums`} />
                  {n === 2 && (
                    <>
                      <span className="text-muted-foreground">and</span>
                      <input name="filter-value2" aria-label="Second filter value" value={value2} onChange={(e) => setValue2(e.target.value)} onKeyDown={onEnter} className={`${INPUT} flex-1 tabular-nums`} />
                    </>
                  )}
                </div>
              </>
            )}
          </div>
          {problem && (
            <p role="alert" className="mt-2 text-danger">
              {problem}
            </p>
          )}
          <div className="mt-3 flex justify-end">
            <Button size="sm" variant="primary" onClick={add}>
              Add
            </Button>
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
