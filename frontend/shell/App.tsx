import { Suspense, useEffect, useMemo } from "react";
import { createHashRouter, RouterProvider } from "react-router";
import { ErrorBoundary } from "./ErrorBoundary";
import { DragOverlay, ImportOverlay } from "./Overlays";
import { TooltipProvider } from "../ui/Tooltip";
import { preloadScreens, routes } from "./routes";
import { Notifications } from "../ui/Notifications";
import { markFirstScreenPainted } from "./startup/firstScreen";
import { startStartupServices } from "../store/startupServices";
import { ThemeProvider } from "../ui/theme/ThemeProvider";

/**
 * After the first screen is painted: the chat's and the account's start-up services (they bring the model SDKs
 * with them) load, then every registered service starts at once; the other screens load beside them.
 */
function startAfterFirstScreen(): () => void {
  let stop: (() => void) | null = null;
  let unmounted = false;
  void markFirstScreenPainted().then(() => {
    if (unmounted) return;
    import("./startup/registerStartup").then(
      () => {
        if (!unmounted) stop = startStartupServices();
      },
      (error: unknown) => console.error("Failed to load start-up services:", error),
    );
    preloadScreens().catch((error: unknown) => console.error("Failed to load screens:", error));
  });
  return () => {
    unmounted = true;
    stop?.();
  };
}

// Hash routes: the host serves one entry page, so every route lives after "#".
export function App() {
  const router = useMemo(() => createHashRouter(routes), []);
  useEffect(startAfterFirstScreen, []);
  return (
    <ErrorBoundary>
      <ThemeProvider>
        <TooltipProvider delayDuration={400}>
          <DragOverlay />
          <ImportOverlay />
          <Suspense>
            <RouterProvider router={router} />
          </Suspense>
          <Notifications />
        </TooltipProvider>
      </ThemeProvider>
    </ErrorBoundary>
  );
}
