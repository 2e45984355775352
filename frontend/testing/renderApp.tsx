// Renders the app's routes in memory, inside the same providers as the real root.
import { render } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { Toaster } from "sonner";
import { TooltipProvider } from "../components/ui/Tooltip";
import { routes } from "../routes";
import { ThemeProvider } from "../theme/ThemeProvider";

export function renderApp(path: string) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  const view = render(
    <ThemeProvider>
      <TooltipProvider>
        <RouterProvider router={router} />
        <Toaster />
      </TooltipProvider>
    </ThemeProvider>,
  );
  return { router, ...view, path: () => router.state.location.pathname };
}
