import { AppWindow, Globe, Play, Search } from "lucide-react";
import { useState } from "react";
import { Button } from "../../ui/Button";
import { BUILD_PROMPT, LOOKUP_PROMPT, QUICK_STARTS, SCRAPING_ACTIONS, SCRAPING_PROMPT } from "./tips";

function Card(props: { icon: typeof Globe; title: string; description: string; onClick?(): void; children?: React.ReactNode }) {
  const Icon = props.icon;
  const body = (
    <>
      <div className="flex items-center gap-2">
        <Icon aria-hidden className="size-4 text-accent" />
        <span className="text-[13px] font-semibold text-foreground">{props.title}</span>
      </div>
      <p className="mt-1 text-xs text-muted-foreground">{props.description}</p>
    </>
  );
  if (props.onClick) {
    return (
      <button type="button" onClick={props.onClick} className="rounded-lg border border-border bg-surface p-3 text-left outline-none hover:bg-hover focus-visible:ring-2 focus-visible:ring-ring">
        {body}
      </button>
    );
  }
  return (
    <div className="rounded-lg border border-border bg-surface p-3">
      {body}
      {props.children}
    </div>
  );
}

/** Example requests; every choice goes to the input through the pending message. */
export function TipsTab({ onPick }: { onPick(text: string): void }) {
  const [action, setAction] = useState("");
  return (
    <div className="h-full overflow-y-auto p-4" data-testid="tips-tab">
      <h2 className="text-[15px] font-semibold text-foreground">What can I help you with?</h2>
      <p className="mb-3 text-xs text-muted-foreground">Explore these capabilities</p>
      <div className="grid gap-2">
        <Card icon={Globe} title="Web Scraping" description="Extract data from websites">
          <p className="mt-2 font-mono text-xs text-foreground">{SCRAPING_PROMPT}</p>
          <div className="mt-2 flex gap-2">
            <select
              aria-label="Select an action"
              value={action}
              onChange={(e) => setAction(e.target.value)}
              className="h-7 min-w-0 flex-1 rounded-md border border-border bg-background px-2 text-xs text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring"
            >
              <option value="" disabled>
                Select an action
              </option>
              {SCRAPING_ACTIONS.map((a) => (
                <option key={a} value={a}>
                  {a}
                </option>
              ))}
            </select>
            <Button size="sm" variant="primary" disabled={!action} onClick={() => onPick(`${SCRAPING_PROMPT} ${action.toLowerCase()}`)}>
              <Play aria-hidden className="size-3" />
              Run
            </Button>
          </div>
        </Card>
        <Card icon={Search} title="Information Lookup" description="Search and retrieve information" onClick={() => onPick(LOOKUP_PROMPT)} />
        <Card icon={AppWindow} title="Build Applications" description="Create interactive apps and tools" onClick={() => onPick(BUILD_PROMPT)} />
      </div>
      <h3 className="mt-5 mb-2 text-xs font-semibold text-muted-foreground">Quick starts</h3>
      <div className="flex flex-wrap gap-1.5">
        {QUICK_STARTS.map((q) => (
          <Button key={q} size="sm" onClick={() => onPick(q)}>
            {q}
          </Button>
        ))}
      </div>
    </div>
  );
}
