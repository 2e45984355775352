// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeAll, describe, expect, it } from "vitest";
import type { TableSnapshot } from "../../store/types";
import { TooltipProvider } from "../../ui/Tooltip";
import { TableView } from "./TableView";

beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

describe("a chat table in the preview", () => {
  it("copies the selected cells as tab-separated text with Ctrl+C in the grid", async () => {
    const written: string[] = [];
    window.webkit = {
      messageHandlers: {
        gridwren: {
          async postMessage(message: unknown) {
            const { cmd, args } = message as { cmd: string; args: Record<string, unknown> };
            if (cmd !== "clipboard.write_text") throw new Error(`unexpected ${cmd}`);
            written.push(args.text as string);
            return null;
          },
        },
      },
    };
    const table: TableSnapshot = { id: "t", name: "Prices", columns: ["city", "price", "note"], rows: [["Bern", 1, "a\tb"], ["Zürich", 2, null], ["Basel", 3, "c"]], createdAt: 0 };
    render(
      <TooltipProvider>
        <TableView table={table} selected />
      </TooltipProvider>,
    );
    const cell = (row: number, column: number) => within(screen.getAllByRole("row")[row + 1]).getAllByRole("gridcell")[column];
    fireEvent.mouseDown(cell(0, 1), { button: 0 });
    fireEvent.mouseDown(cell(1, 2), { button: 0, shiftKey: true });
    fireEvent.keyDown(screen.getByRole("grid"), { key: "c", ctrlKey: true });
    await waitFor(() => expect(written).toEqual(['1\t"a\tb"\n2\t']));
  });
});
