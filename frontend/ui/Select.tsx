import { useId } from "react";
import { cn } from "./cn";

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

/** A labelled native select: keyboard and screen readers work as the desktop expects. */
export function Select(props: {
  label: string;
  placeholder: string;
  value: string;
  options: readonly SelectOption[];
  disabled?: boolean;
  className?: string;
  onChange(value: string): void;
}) {
  const id = useId();
  return (
    <label htmlFor={id} className={cn("flex min-w-0 flex-col gap-1 text-xs text-muted-foreground", props.className)}>
      {props.label}
      <select
        id={id}
        value={props.value}
        disabled={props.disabled}
        onChange={(e) => props.onChange(e.target.value)}
        className="h-8 min-w-0 rounded-md border border-border bg-background px-2 text-[13px] text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:opacity-50"
      >
        <option value="" disabled>
          {props.placeholder}
        </option>
        {props.options.map((o) => (
          <option key={o.value} value={o.value} disabled={o.disabled}>
            {o.label}
          </option>
        ))}
      </select>
    </label>
  );
}
