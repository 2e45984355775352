import { Outlet } from "react-router";
import { useShortcuts } from "../../shell/useShortcuts";
import { useSidebarData } from "../../shell/useSidebarData";
import { Sidebar } from "../sidebar/Sidebar";

/** Every screen but sign-in: the sidebar on the left, the screen beside it. */
export function AppLayout() {
  useShortcuts();
  useSidebarData();
  return (
    <div className="relative flex h-full min-h-0 w-full bg-background text-foreground">
      <Sidebar />
      <main className="flex min-w-0 flex-1 flex-col">
        <Outlet />
      </main>
    </div>
  );
}
