// The right half of the chat: Tips, Web and Table.
import * as Tabs from "@radix-ui/react-tabs";
import { Globe, Lightbulb, Table2 } from "lucide-react";
import type { ReactNode } from "react";
import type { PreviewType } from "../../store/usePreviewStore";
import type { TableSnapshot } from "../../store/types";
import { Spinner } from "../../ui/Spinner";
import { Tooltip } from "../../ui/Tooltip";
import { TableTab } from "./TableTab";
import { TipsTab } from "./TipsTab";
import { WebTab, type WebTabProps } from "./WebTab";

export interface PreviewPanelProps {
  tab: PreviewType;
  onTab(tab: PreviewType): void;
  browsing: boolean;
  extracting: boolean;
  web: WebTabProps;
  tables: readonly TableSnapshot[];
  selectedTableId: string | null;
  onSelectTable(id: string): void;
  onPick(text: string): void;
}

function Trigger({ value, label, tooltip, busy, children }: { value: PreviewType; label: string; tooltip: string; busy: boolean; children: ReactNode }) {
  return (
    <Tooltip label={tooltip} side="bottom">
      <Tabs.Trigger
        value={value}
        className="flex h-7 items-center gap-1.5 rounded-md px-2.5 text-xs text-muted-foreground outline-none hover:bg-hover focus-visible:ring-2 focus-visible:ring-ring data-[state=active]:bg-accent/15 data-[state=active]:font-medium data-[state=active]:text-foreground"
      >
        {busy ? <Spinner className="size-3.5" /> : children}
        {label}
      </Tabs.Trigger>
    </Tooltip>
  );
}

export function PreviewPanel(props: PreviewPanelProps) {
  return (
    <Tabs.Root value={props.tab} onValueChange={(v) => props.onTab(v as PreviewType)} className="flex h-full min-h-0 flex-col" data-testid="preview-panel">
      <Tabs.List className="flex h-10 shrink-0 items-center gap-1 border-b border-border px-2" aria-label="Preview">
        <Trigger value="tips" label="Tips" tooltip="Get started with examples" busy={false}>
          <Lightbulb aria-hidden className="size-3.5" />
        </Trigger>
        <Trigger value="web" label="Web" tooltip={props.browsing ? "Browser agent - browsing web..." : "Web preview"} busy={props.browsing}>
          <Globe aria-hidden className="size-3.5" />
        </Trigger>
        <Trigger value="table" label="Table" tooltip={props.extracting ? "Extracting table data..." : "Table view"} busy={props.extracting}>
          <Table2 aria-hidden className="size-3.5" />
        </Trigger>
      </Tabs.List>
      <Tabs.Content value="tips" className="min-h-0 flex-1 outline-none">
        <TipsTab onPick={props.onPick} />
      </Tabs.Content>
      <Tabs.Content value="web" className="min-h-0 flex-1 outline-none">
        <WebTab {...props.web} />
      </Tabs.Content>
      <Tabs.Content value="table" className="min-h-0 flex-1 outline-none">
        <TableTab tables={props.tables} selectedId={props.selectedTableId} extracting={props.extracting} onSelect={props.onSelectTable} />
      </Tabs.Content>
    </Tabs.Root>
  );
}
