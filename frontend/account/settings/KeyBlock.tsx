// One provider's key: a masked field, Save when it differs from the stored key, Clear when one is stored.
import { useEffect, useState, type ReactNode } from "react";
import { Button } from "../../ui/Button";
import { opener } from "../../host/opener";
import { Badge } from "./Card";

export interface KeyBlockProps {
  id: string;
  label: string;
  placeholder: string;
  stored: string | null;
  linkText?: string;
  linkUrl?: string;
  onSave(value: string | null): Promise<unknown>;
  /** Shown under the field once a key is stored (the model picker). */
  children?: ReactNode;
}

export function KeyBlock({ id, label, placeholder, stored, linkText, linkUrl, onSave, children }: KeyBlockProps) {
  const [draft, setDraft] = useState(stored ?? "");
  const [saving, setSaving] = useState(false);
  useEffect(() => setDraft(stored ?? ""), [stored]);
  const changed = draft !== (stored ?? "");

  const save = async () => {
    setSaving(true);
    const trimmed = draft.trim();
    await Promise.all([onSave(trimmed === "" ? null : trimmed), new Promise((r) => setTimeout(r, 300))]);
    setDraft(trimmed);
    setSaving(false);
  };
  const clear = () => {
    setDraft("");
    void onSave(null);
  };

  return (
    <div className="flex flex-col gap-2" data-testid={`key-${id}`}>
      <div className="flex items-center gap-2">
        <label htmlFor={`key-${id}-input`} className="text-[13px] font-medium text-foreground">
          {label}
        </label>
        <Badge>text generation</Badge>
      </div>
      <div className="flex gap-2">
        <input
          id={`key-${id}-input`}
          type="password"
          autoComplete="off"
          spellCheck={false}
          value={draft}
          placeholder={placeholder}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && changed && !saving) void save();
          }}
          className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2 font-mono text-[13px] text-foreground outline-none placeholder:font-sans placeholder:text-muted-foreground focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button variant="primary" disabled={!changed || saving} onClick={() => void save()}>
          {saving ? "Saving..." : "Save"}
        </Button>
        {stored && (
          <Button onClick={clear} disabled={saving}>
            Clear
          </Button>
        )}
      </div>
      {linkText && linkUrl && (
        <p className="text-xs text-muted-foreground">
          Your API key is stored locally and encrypted. Get your API key from{" "}
          <a
            href={linkUrl}
            onClick={(e) => {
              e.preventDefault();
              opener.openUrl(linkUrl).catch((error) => console.error("Failed to open link:", error));
            }}
            className="text-accent underline underline-offset-2"
          >
            {linkText}
          </a>
        </p>
      )}
      {stored && children}
    </div>
  );
}
