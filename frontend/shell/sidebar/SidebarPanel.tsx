import { FolderOpen, Plus } from "lucide-react";
import { useLocation, useNavigate } from "react-router";
import { startNewChat } from "../../chat";
import { startImport } from "../../store/imports";
import { shortcutLabel } from "../../ui/shortcuts";
import { Button } from "../../ui/Button";
import { Tooltip } from "../../ui/Tooltip";
import { ChatList } from "../../chat";
import { sectionOf } from "./SidebarRail";
import { TableList } from "../../tables";

/** The second panel: the section's title, its one action and its list. */
export function SidebarPanel() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const section = sectionOf(pathname);

  return (
    <aside aria-label={section === "chats" ? "Chats" : "Tables"} className="flex w-60 shrink-0 flex-col border-r border-border bg-surface">
      <div className="flex h-12 shrink-0 items-center justify-between px-3">
        <h2 className="text-[13px] font-semibold text-foreground">{section === "chats" ? "Chats" : "Tables"}</h2>
        {section === "chats" ? (
          <Tooltip label="Start a new conversation" shortcut={shortcutLabel("N")} side="bottom">
            <Button size="sm" variant="secondary" onClick={() => startNewChat(navigate)}>
              <Plus aria-hidden className="size-3.5" />
              New Chat
            </Button>
          </Tooltip>
        ) : (
          <Tooltip label="Open a new table" shortcut={shortcutLabel("O")} side="bottom">
            <Button size="sm" variant="secondary" onClick={() => void startImport()}>
              <FolderOpen aria-hidden className="size-3.5" />
              Open
            </Button>
          </Tooltip>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">{section === "chats" ? <ChatList /> : <TableList />}</div>
    </aside>
  );
}
