import { useState } from "react";
import { Button } from "../../ui/Button";
import { WorkspaceModal } from "../../ui/WorkspaceModal";

/** Jumps to a page typed by number; an out-of-range number just clears the field. */
export function GoToPageDialog({ open, onOpenChange, pages, onGo }: { open: boolean; onOpenChange(open: boolean): void; pages: number; onGo(page: number): void }) {
  const [value, setValue] = useState("");
  const grouped = pages.toLocaleString("en-US");
  const go = () => {
    const n = Number.parseInt(value, 10);
    if (!Number.isInteger(n) || n < 1 || n > pages) {
      setValue("");
      return;
    }
    setValue("");
    onOpenChange(false);
    onGo(n - 1);
  };
  return (
    <WorkspaceModal
      open={open}
      onOpenChange={(next) => {
        if (!next) setValue("");
        onOpenChange(next);
      }}
      title="Go to Page"
      description={`Enter a page number (1-${grouped})`}
      footer={
        <Button variant="primary" onClick={go}>
          Go
        </Button>
      }
    >
      <input
        autoFocus
        inputMode="numeric"
        name="go-to-page"
        value={value}
        placeholder={`1-${grouped}`}
        onChange={(e) => setValue(e.target.value.replace(/\D/g, ""))}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            go();
          }
        }}
        className="h-8 w-full rounded-md border border-border bg-background px-2.5 text-[13px] text-foreground tabular-nums outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
    </WorkspaceModal>
  );
}
