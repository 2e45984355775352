import { Suspense } from "react";
import { Outlet } from "react-router";
import { useShortcuts } from "../useShortcuts";
import { useSidebarData } from "../useSidebarData";
import { Sidebar } from "../sidebar/Sidebar";
import { Spinner } from "../../ui/Spinner";

/** Every screen but sign-in: the sidebar on the left, the screen beside it. */
export function AppLayout() {
  useShortcuts();
  useSidebarData();
  return (
    <div className="relative flex h-full min-h-0 w-full bg-background text-foreground">
      <Sidebar />
      <main className="flex min-w-0 flex-1 flex-col">
        <Suspense fallback={<ScreenLoading />}>
          <Outlet />
        </Suspense>
      </main>
    </div>
  );
}

function ScreenLoading() {
  return (
    <div className="flex flex-1 items-center justify-center" aria-busy="true">
      <Spinner />
    </div>
  );
}
