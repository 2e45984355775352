// Renders the app's routes in memory, inside the same providers as the real root.
import { render } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { Toaster } from "sonner";
import { TooltipProvider } from "../ui/Tooltip";
import { preloadScreens, routes } from "../shell/routes";
import { ThemeProvider } from "../ui/theme/ThemeProvider";

// Every screen is in memory before a test renders, as it is in the app once the first screen is up.
await preloadScreens();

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
