import * as Popover from "@radix-ui/react-popover";
import { useState, type ReactNode } from "react";
import { Button } from "../../ui/Button";
import { tableSplitError } from "../workspace/tableActions";
import { toast } from "sonner";

/** Asks how many files to split into, then hands the count on. */
export function SplitPopover({ rows, disabled, open, onOpenChange, onSplit, inView, children }: {
  rows: number;
  /** The table is sorted or filtered: say that the split takes the whole file. */
  inView?: boolean;
  disabled: boolean;
  open: boolean;
  onOpenChange(open: boolean): void;
  onSplit(count: number): void;
  children: ReactNode;
}) {
  const [value, setValue] = useState("");
  const submit = () => {
    const invalid = tableSplitError(value, rows);
    if (invalid) return void toast.error(invalid);
    onOpenChange(false);
    setValue("");
    onSplit(Number.parseInt(value, 10));
  };
  return (
    <Popover.Root open={open && !disabled} onOpenChange={onOpenChange}>
      <Popover.Trigger asChild>{children}</Popover.Trigger>
      <Popover.Portal>
        <Popover.Content align="start" sideOffset={6} className="z-50 w-72 rounded-lg border border-border bg-background p-4 shadow-lg">
          <p className="text-[13px] font-semibold text-foreground">Split CSV File</p>
          <p className="mt-0.5 text-xs text-muted-foreground">
            Enter the number of files to split into{rows > 0 ? ` (max: ${rows})` : ""}
          </p>
          {inView && <p className="mt-1 text-xs text-muted-foreground">Splits the whole file as it is: the sort and filters do not apply.</p>}
          <div className="mt-3 flex gap-2">
            <input
              autoFocus
              inputMode="numeric"
              name="split-count"
              value={value}
              placeholder="e.g., 5"
              onChange={(e) => setValue(e.target.value.replace(/\D/g, ""))}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  submit();
                }
              }}
              className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2.5 text-[13px] text-foreground tabular-nums outline-none focus-visible:ring-2 focus-visible:ring-ring"
            />
            <Button variant="primary" onClick={submit}>
              Split
            </Button>
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
