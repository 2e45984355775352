import { forwardRef, type ComponentPropsWithoutRef, type ReactNode } from "react";
import { focusRing } from "./Button";
import { cn } from "./cn";

export interface RailButtonProps extends ComponentPropsWithoutRef<"button"> {
  label: string;
  active?: boolean;
  children: ReactNode;
}

/** One icon of the sidebar rail; its label is its accessible name. */
export const RailButton = forwardRef<HTMLButtonElement, RailButtonProps>(function RailButton(
  { label, active = false, className, children, ...props },
  ref,
) {
  return (
    <button
      ref={ref}
      type="button"
      aria-label={label}
      aria-current={active ? "page" : undefined}
      className={cn(
        "flex size-9 cursor-default items-center justify-center rounded-md transition-colors duration-150 [&_svg]:size-[18px]",
        focusRing,
        active ? "bg-accent/15 text-accent" : "text-muted-foreground hover:bg-hover hover:text-foreground",
        className,
      )}
      {...props}
    >
      {children}
    </button>
  );
});
