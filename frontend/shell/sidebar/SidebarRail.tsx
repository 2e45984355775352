import { CircleHelp, MessageSquareText, MessagesSquare, Table2 } from "lucide-react";
import { useLocation, useNavigate } from "react-router";
import { openFeedbackPage } from "../../ui/feedback";
import { shortcutLabel } from "../../ui/shortcuts";
import { useDataStore } from "../../store/useDataStore";
import { Tooltip } from "../../ui/Tooltip";
import { Logo } from "./Logo";
import { RailButton } from "../../ui/RailButton";
import { AccountUserMenu } from "../../account";

export type SidebarSection = "tables" | "chats";

/** The section the path belongs to: chats on "/chats", tables everywhere else. */
export function sectionOf(pathname: string): SidebarSection {
  return pathname === "/chats" || pathname.startsWith("/chats/") ? "chats" : "tables";
}

export function SidebarRail() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const section = sectionOf(pathname);
  const onSectionPage = pathname.startsWith("/chats") || pathname.startsWith("/tables");

  return (
    <nav aria-label="Sections" className="flex w-14 shrink-0 flex-col items-center gap-1 border-r border-border bg-rail py-2">
      <Logo onClick={() => navigate("/")} />
      <div className="mt-2 flex flex-col gap-1">
        <Tooltip label="Tables" shortcut={shortcutLabel("1")}>
          <RailButton
            label="Tables"
            active={onSectionPage && section === "tables"}
            onClick={() => {
              void useDataStore.getState().loadUnifiedTables();
              navigate("/tables");
            }}
          >
            <Table2 aria-hidden />
          </RailButton>
        </Tooltip>
        <Tooltip label="Chats" shortcut={shortcutLabel("2")}>
          <RailButton
            label="Chats"
            active={onSectionPage && section === "chats"}
            onClick={() => {
              void useDataStore.getState().loadChats();
              navigate("/chats");
            }}
          >
            <MessagesSquare aria-hidden />
          </RailButton>
        </Tooltip>
      </div>
      <div className="mt-auto flex flex-col items-center gap-1">
        <Tooltip label="Give Feedback">
          <RailButton label="Feedback" onClick={() => openFeedbackPage().catch((e) => console.error("Failed to open feedback page:", e))}>
            <MessageSquareText aria-hidden />
          </RailButton>
        </Tooltip>
        <Tooltip label="Help & FAQ" shortcut={shortcutLabel("0")}>
          <RailButton label="Help" active={pathname === "/help"} onClick={() => navigate("/help")}>
            <CircleHelp aria-hidden />
          </RailButton>
        </Tooltip>
        <AccountUserMenu />
      </div>
    </nav>
  );
}
