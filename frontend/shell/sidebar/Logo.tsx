import { focusRing } from "../../ui/Button";
import { cn } from "../../ui/cn";

/** The app's mark: a small grid with one highlighted cell. */
export function Logo({ onClick }: { onClick(): void }) {
  return (
    <button type="button" aria-label="Grid Wren" onClick={onClick} className={cn("flex size-9 cursor-default items-center justify-center rounded-md", focusRing)}>
      <svg viewBox="0 0 24 24" className="size-7" aria-hidden>
        <rect x="2" y="2" width="20" height="20" rx="5" className="fill-accent" />
        <path d="M7 8h10M7 12h10M7 16h6M12 6v12" className="stroke-accent-foreground" strokeWidth="1.6" strokeLinecap="round" fill="none" />
      </svg>
    </button>
  );
}
