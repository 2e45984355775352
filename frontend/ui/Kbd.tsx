import type { ReactNode } from "react";

export function Kbd({ children }: { children: ReactNode }) {
  return (
    <kbd className="rounded border border-border bg-background px-1 font-sans text-[11px] text-muted-foreground tabular">{children}</kbd>
  );
}
