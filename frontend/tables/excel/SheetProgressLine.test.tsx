// @vitest-environment jsdom
// The progress line of a sheet's conversion over a fake host: the host's events for this sheet (and no other)
// show the rows read, of the declared size when there is one; Stop asks the host to stop that sheet's commands.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installEventDispatcher } from "../../host/events";
import { BRIDGE_HANDLER } from "../../host/names";
import { sheetProgressId, tables } from "../../host/tables";
import { SheetProgressLine } from "./SheetProgressLine";

type Message = { cmd: string; args: Record<string, unknown> };
let sent: Message[] = [];

beforeEach(() => {
  sent = [];
  installEventDispatcher();
  const handler = {
    postMessage: async (m: Message) => {
      sent.push(m);
      if (m.cmd === "stop_table_command") return { stopped: true };
      if (m.cmd === "get_file_metadata") return { filesize: 1, column_names: [], num_rows: 0, modified_at: 0 };
      throw new Error(`unexpected ${m.cmd}`);
    },
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { [BRIDGE_HANDLER]: handler } };
});

afterEach(() => {
  cleanup();
  delete (window as unknown as { webkit?: unknown }).webkit;
});

const progress = (payload: Record<string, unknown>) => act(() => window.__GRIDWREN_EVENTS__!.dispatch("table-progress", payload));

describe("SheetProgressLine", () => {
  it("shows nothing until the host reports, then the rows read of the declared size", () => {
    render(<SheetProgressLine filePath="/d/big.xlsx" sheet="Data" />);
    expect(screen.queryByTestId("sheet-progress")).toBeNull();

    progress({ progressId: sheetProgressId("/d/big.xlsx", "Data"), rows: 200000, total: 1000000 });
    expect(screen.getByText("Reading sheet… 200,000 of 1,000,000 rows")).toBeTruthy();
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("20");

    // Another sheet of the same workbook, or another workbook, is not this line's.
    progress({ progressId: sheetProgressId("/d/big.xlsx", undefined), rows: 900000, total: 1000000 });
    progress({ progressId: sheetProgressId("/d/other.xlsx", "Data"), rows: 900000 });
    expect(screen.getByText("Reading sheet… 200,000 of 1,000,000 rows")).toBeTruthy();

    progress({ progressId: sheetProgressId("/d/big.xlsx", "Data"), rows: 400000, total: 1000000 });
    expect(screen.getByText("Reading sheet… 400,000 of 1,000,000 rows")).toBeTruthy();
  });

  it("shows the rows alone, without a bar, when the sheet declares no size", () => {
    render(<SheetProgressLine filePath="/d/big.xlsx" />);
    progress({ progressId: sheetProgressId("/d/big.xlsx", undefined), rows: 3072 });
    expect(screen.getByText("Reading sheet… 3,072 rows")).toBeTruthy();
    expect(screen.queryByRole("progressbar")).toBeNull();
  });

  it("Stop asks the host to stop the commands converting that sheet", async () => {
    render(<SheetProgressLine filePath="/d/big.xlsx" sheet="Data" />);
    progress({ progressId: sheetProgressId("/d/big.xlsx", "Data"), rows: 1024, total: 5000 });
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await waitFor(() => expect(sent).toEqual([{ cmd: "stop_table_command", args: { progressId: sheetProgressId("/d/big.xlsx", "Data") } }]));
    expect((screen.getByRole("button", { name: "Stop" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("commands over a workbook carry the sheet's progress name; other files carry none", async () => {
    await tables.getFileMetadata("/d/big.xlsx", "Data");
    await tables.getFileMetadata("/d/plain.csv");
    expect(sent.map((m) => m.args)).toEqual([
      { filePath: "/d/big.xlsx", sheet: "Data", progressId: sheetProgressId("/d/big.xlsx", "Data") },
      { filePath: "/d/plain.csv" },
    ]);
  });
});
