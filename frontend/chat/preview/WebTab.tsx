// The Web tab: the chat's browser view laid over the placeholder below the address field.
import { AlertTriangle, Globe } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { keepViewOverElement, type PlacementState } from "./webviewPlacement";
import { webviews } from "../../host/webviews";
import { Spinner } from "../../ui/Spinner";

export interface WebTabProps {
  label: string;
  url: string | null;
  exists: boolean;
  agentRunning: boolean;
  theme: "light" | "dark";
}

export function WebTab({ label, url, exists, agentRunning, theme }: WebTabProps) {
  const area = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<PlacementState>({ kind: "idle" });

  useEffect(() => {
    if (!exists || !area.current) return;
    setState({ kind: "idle" });
    return keepViewOverElement({ label, element: area.current, theme, onState: setState });
    // The theme is applied separately below, so a theme change does not re-place the view.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [label, exists]);

  const themed = useRef(false);
  useEffect(() => {
    if (!exists) return;
    if (!themed.current) {
      themed.current = true;
      return;
    }
    webviews.changeTheme(label, theme).catch((error) => console.error("Failed to change webview theme:", error));
  }, [theme, exists, label]);

  let content: React.ReactNode = null;
  if (state.kind === "error") {
    content = (
      <div className="flex flex-col items-center gap-2 text-center">
        <AlertTriangle aria-hidden className="size-6 text-danger" />
        <p className="text-[13px] font-medium text-foreground">Web Preview Error</p>
        <p className="text-xs text-muted-foreground">{state.message || "Failed to show webview"}</p>
      </div>
    );
  } else if (state.kind === "shown") {
    content = null;
  } else if (agentRunning && !url) {
    content = (
      <div className="flex items-center gap-2 text-[13px] text-muted-foreground">
        <Spinner />
        <span>Waiting for URL...</span>
      </div>
    );
  } else if (exists && (state.kind === "loading" || agentRunning)) {
    content = (
      <div className="flex items-center gap-2 text-[13px] text-muted-foreground">
        <Spinner />
        <span>Loading webview...</span>
      </div>
    );
  } else if (!exists || !agentRunning) {
    content = (
      <div className="flex max-w-sm flex-col items-center gap-2 rounded-lg border border-border bg-surface p-4 text-center">
        <Globe aria-hidden className="size-6 text-muted-foreground" strokeWidth={1.5} />
        <p className="text-[13px] font-medium text-foreground">Webview content</p>
        <p className="text-xs break-all text-muted-foreground">{url ?? "Browser agent not running"}</p>
      </div>
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="web-tab">
      <div className="shrink-0 border-b border-border p-2">
        <input
          readOnly
          value={url ?? ""}
          aria-label="Address"
          placeholder="about:blank"
          className="h-7 w-full rounded-md border border-border bg-surface px-2 font-mono text-xs text-muted-foreground outline-none"
        />
      </div>
      <div ref={area} className="relative flex min-h-0 flex-1 items-center justify-center p-4" data-testid="webview-placeholder" data-label={label}>
        {content}
      </div>
    </div>
  );
}
