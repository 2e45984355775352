import { ChevronDown, ChevronRight } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Markdown } from "../../ui/markdown/Markdown";

const STEP_LIMIT = 400;
const cut = (step: string) => (step.length > STEP_LIMIT ? `${step.slice(0, STEP_LIMIT)}...` : step);

/** The steps of an answer in a scrolling box that follows the newest one, then the progress while it runs. */
export function ReasoningSteps({ steps, progress }: { steps: readonly string[]; progress?: number }) {
  const [open, setOpen] = useState(true);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = box.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [steps.length, open]);
  const running = progress !== undefined && progress < 100;
  return (
    <div className="mb-2 rounded-md border border-border bg-surface" data-testid="reasoning-steps">
      <button
        type="button"
        onClick={() => setOpen((v) => !v)}
        className="flex w-full items-center gap-1 px-2 py-1.5 text-left text-xs font-medium text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring"
        aria-expanded={open}
      >
        {open ? <ChevronDown aria-hidden className="size-3.5" /> : <ChevronRight aria-hidden className="size-3.5" />}
        Reasoning Steps ({steps.length})
      </button>
      {open && (
        <div ref={box} className="max-h-[400px] overflow-y-auto border-t border-border px-2 py-1 [&_[data-testid=markdown]]:font-mono [&_[data-testid=markdown]]:text-[12px]">
          {steps.map((step, i) => (
            <div key={i} className="border-b border-border py-1 last:border-b-0">
              <Markdown text={cut(step)} />
            </div>
          ))}
        </div>
      )}
      {running && (
        <div className="flex items-center gap-2 border-t border-border px-2 py-1.5" role="progressbar" aria-valuenow={progress} aria-valuemin={0} aria-valuemax={100}>
          <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-hover">
            <div className="h-full rounded-full bg-accent transition-[width] duration-150" style={{ width: `${progress}%` }} />
          </div>
          <span className="text-xs text-muted-foreground tabular-nums">Processing... {progress}%</span>
        </div>
      )}
    </div>
  );
}
