import { useEffect, useMemo } from "react";
import { createHashRouter, RouterProvider } from "react-router";
import { Toaster } from "sonner";
import { ErrorBoundary } from "./components/ErrorBoundary";
import { DragOverlay, ImportOverlay } from "./components/overlays/Overlays";
import { TooltipProvider } from "./components/ui/Tooltip";
import { routes } from "./routes";
import { startStartupServices } from "./startup/services";
import { ThemeProvider, useTheme } from "./theme/ThemeProvider";

function Notifications() {
  const { resolvedTheme } = useTheme();
  return <Toaster position="top-right" theme={resolvedTheme} closeButton richColors />;
}

// Hash routes: the host serves one entry page, so every route lives after "#".
export function App() {
  const router = useMemo(() => createHashRouter(routes), []);
  useEffect(() => startStartupServices(), []);
  return (
    <ErrorBoundary>
      <ThemeProvider>
        <TooltipProvider delayDuration={400}>
          <DragOverlay />
          <ImportOverlay />
          <RouterProvider router={router} />
          <Notifications />
        </TooltipProvider>
      </ThemeProvider>
    </ErrorBoundary>
  );
}
