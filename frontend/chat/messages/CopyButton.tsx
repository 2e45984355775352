import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { clipboard } from "../../host/clipboard";
import { Button } from "../../ui/Button";
import { Tooltip } from "../../ui/Tooltip";

/** Copies `text`; the tooltip says "Copied!" for two seconds. */
export function CopyButton({ text, className }: { text: string; className?: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(t);
  }, [copied]);
  const copy = () =>
    clipboard
      .writeText(text)
      .then(() => setCopied(true))
      .catch((error) => console.error("Failed to copy message:", error));
  return (
    <Tooltip label={copied ? "Copied!" : "Copy message"} side="top">
      <Button size="icon-sm" variant="ghost" aria-label="Copy message" onClick={copy} className={className}>
        {copied ? <Check aria-hidden className="size-3.5" /> : <Copy aria-hidden className="size-3.5" />}
      </Button>
    </Tooltip>
  );
}
