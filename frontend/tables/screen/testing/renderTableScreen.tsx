// The table screen for one catalogue entry, routed and wrapped as in the app, for tests that drive it over a fake
// host. "/tables" renders a marker, so a test can see the screen leave for the landing page.
import { render } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { Toaster } from "sonner";
import type { UnifiedTable } from "../../../store/types";
import { useDataStore } from "../../../store/useDataStore";
import { TooltipProvider } from "../../../ui/Tooltip";
import { TableViewScreen } from "../TableViewScreen";

export function renderTableScreen(table: UnifiedTable) {
  useDataStore.setState({ unifiedTables: [table] });
  return render(
    <TooltipProvider>
      <MemoryRouter initialEntries={[`/tables/${table.id}`]}>
        <Routes>
          <Route path="/tables/:id" element={<TableViewScreen />} />
          <Route path="/tables" element={<p>landing</p>} />
        </Routes>
      </MemoryRouter>
      <Toaster />
    </TooltipProvider>,
  );
}
