import { useEffect } from "react";
import { useLocation, useNavigate } from "react-router";
import { useSidebarStore } from "../store/useSidebarStore";
import { createNewChat } from "../chat";
import { startImport } from "../store/imports";
import { shortcutAction, type ShortcutAction } from "../ui/shortcuts";

/** Listens for the app's shortcuts while a screen with the sidebar is shown. */
export function useShortcuts(): void {
  const navigate = useNavigate();
  const { pathname } = useLocation();

  useEffect(() => {
    const run: Record<ShortcutAction, () => void> = {
      newChat: () =>
        void createNewChat().then((id) => {
          if (id && pathname !== "/chats") navigate("/chats");
        }),
      importFiles: () => void startImport(),
      goTables: () => navigate("/tables"),
      goChats: () => navigate("/chats"),
      goHelp: () => navigate("/help"),
      goAccount: () => navigate("/account"),
      toggleSidebar: () => useSidebarStore.getState().toggle(),
      swallow: () => {},
    };
    const onKeyDown = (event: KeyboardEvent) => {
      const action = shortcutAction(event, pathname);
      if (!action) return;
      event.preventDefault();
      event.stopPropagation();
      run[action]();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [navigate, pathname]);
}
