// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "../../ui/Tooltip";
import type { TableSnapshot } from "../../store/types";
import { TableTab } from "./TableTab";

beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

const table = (id: string, createdAt: number): TableSnapshot => ({ id, name: `Table ${id}`, columns: ["a"], rows: [[1]], createdAt });

describe("the chat's Table tab", () => {
  it.each([
    [[table("one", 1)], ["Table one"]],
    [[table("old", 1), table("new", 2)], ["Table new", "Table old"]],
  ])("has a sub-tab per table, newest first (%#)", (tables, names) => {
    const onSelect = vi.fn();
    render(
      <TooltipProvider>
        <TableTab tables={tables} selectedId={null} extracting={false} onSelect={onSelect} />
      </TooltipProvider>,
    );
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((t) => t.textContent)).toEqual(names);
    expect(tabs[0].getAttribute("aria-selected")).toBe("true");
    fireEvent.click(tabs.at(-1)!);
    expect(onSelect).toHaveBeenCalledWith(tables[0].id);
  });
});
