import * as Radix from "@radix-ui/react-dropdown-menu";
import type { ReactNode } from "react";
import { Kbd } from "./Kbd";

export const DropdownMenu = Radix.Root;
export const DropdownMenuTrigger = Radix.Trigger;

export function DropdownMenuContent({ children, side = "right" }: { children: ReactNode; side?: "top" | "right" | "bottom" | "left" }) {
  return (
    <Radix.Portal>
      <Radix.Content
        side={side}
        align="end"
        sideOffset={8}
        className="z-50 min-w-52 rounded-lg border border-border bg-background p-1 text-[13px] text-foreground shadow-lg"
      >
        {children}
      </Radix.Content>
    </Radix.Portal>
  );
}

export function DropdownMenuItem({ children, shortcut, onSelect }: { children: ReactNode; shortcut?: string; onSelect?(): void }) {
  return (
    <Radix.Item
      onSelect={onSelect}
      className="flex h-8 cursor-default items-center gap-2 rounded-md px-2 outline-none data-[highlighted]:bg-hover [&_svg]:size-4 [&_svg]:text-muted-foreground"
    >
      {children}
      {shortcut && (
        <span className="ml-auto">
          <Kbd>{shortcut}</Kbd>
        </span>
      )}
    </Radix.Item>
  );
}

export function DropdownMenuLabel({ children }: { children: ReactNode }) {
  return <Radix.Label className="px-2 py-1.5">{children}</Radix.Label>;
}

export function DropdownMenuSeparator() {
  return <Radix.Separator className="my-1 h-px bg-border" />;
}
