// The models a user runs through Ollama or OpenRouter: add by id, remove, pick one.
import { Plus, X } from "lucide-react";
import { useState } from "react";
import { Button } from "../../ui/Button";
import type { ModelRecord } from "../../store/credentials/providers";

export function ModelListEditor(props: { models: readonly ModelRecord[]; via: string; onChange(models: ModelRecord[]): void }) {
  const [draft, setDraft] = useState("");
  const key = draft.trim();
  const exists = props.models.some((m) => m.key === key);
  const add = () => {
    if (key === "" || exists) return;
    props.onChange([...props.models, { key, name: key, shortName: key, description: `${key} via ${props.via}` }]);
    setDraft("");
  };
  return (
    <div className="flex flex-col gap-1.5">
      <span className="text-xs text-muted-foreground">Models</span>
      <ul className="flex flex-wrap gap-1.5">
        {props.models.map((m) => (
          <li key={m.key} className="inline-flex items-center gap-1 rounded-md border border-border bg-surface px-2 py-0.5 font-mono text-xs">
            {m.key}
            <button
              type="button"
              aria-label={`Remove ${m.key}`}
              disabled={props.models.length === 1}
              onClick={() => props.onChange(props.models.filter((x) => x.key !== m.key))}
              className="rounded p-0.5 hover:bg-hover disabled:opacity-40"
            >
              <X aria-hidden className="size-3" />
            </button>
          </li>
        ))}
      </ul>
      <div className="flex max-w-md gap-2">
        <input
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && add()}
          placeholder="Model id, e.g. llama3.2:3b"
          aria-label={`Add a ${props.via} model`}
          className="h-7 min-w-0 flex-1 rounded-md border border-border bg-background px-2 font-mono text-xs text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button size="sm" onClick={add} disabled={key === "" || exists}>
          <Plus aria-hidden className="size-3.5" />
          Add
        </Button>
      </div>
    </div>
  );
}
