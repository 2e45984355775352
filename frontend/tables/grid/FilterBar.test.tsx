// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { FilterBar, type FilterBarProps } from "./FilterBar";
import type { ColumnFilter } from "./viewTypes";

function setUp(change: Partial<FilterBarProps> = {}) {
  const onChange = vi.fn<FilterBarProps["onChange"]>();
  const props: FilterBarProps = {
    columns: ["city", "price", "day"],
    types: { city: "text", price: "decimal", day: "date" },
    filters: [],
    condition: "",
    error: null,
    onChange,
    addFor: null,
    onAddForHandled: () => {},
    ...change,
  };
  const view = render(<FilterBar {...props} />);
  return { onChange, rerender: (more: Partial<FilterBarProps>) => view.rerender(<FilterBar {...props} {...more} />) };
}

describe("filter bar", () => {
  it("turns a number condition typed for a number column into a filter", async () => {
    const user = userEvent.setup();
    const { onChange } = setUp();
    await user.click(screen.getByRole("button", { name: "Add filter" }));
    await user.selectOptions(screen.getByLabelText("Filter column"), "price");
    // A number column offers comparisons, not text matches.
    const ops = [...(screen.getByLabelText("Filter condition") as HTMLSelectElement).options].map((o) => o.textContent);
    expect(ops).toEqual(["=", "≠", "<", "≤", ">", "≥", "between", "is empty", "is not empty"]);
    await user.selectOptions(screen.getByLabelText("Filter condition"), "gt");
    await user.type(screen.getByLabelText("Filter value"), "10.5{Enter}");
    expect(onChange).toHaveBeenCalledWith({ filters: [{ column: "price", op: "gt", value: "10.5" }], condition: "" });
  });

  it("refuses a bad number with a word and sends nothing", async () => {
    const user = userEvent.setup();
    const { onChange } = setUp();
    await user.click(screen.getByRole("button", { name: "Add filter" }));
    await user.selectOptions(screen.getByLabelText("Filter column"), "price");
    await user.type(screen.getByLabelText("Filter value"), "ten");
    await user.click(screen.getByRole("button", { name: "Add" }));
    expect(screen.getByRole("alert").textContent).toBe("Enter a number");
    expect(onChange).not.toHaveBeenCalled();
  });

  it("asks for both ends of a date range", async () => {
    const user = userEvent.setup();
    const { onChange } = setUp({ addFor: "day" });
    await user.selectOptions(screen.getByLabelText("Filter condition"), "between");
    await user.type(screen.getByLabelText("Filter value"), "2024-01-01");
    await user.type(screen.getByLabelText("Second filter value"), "2024-02-01{Enter}");
    expect(onChange).toHaveBeenCalledWith({ filters: [{ column: "day", op: "between", value: "2024-01-01", value2: "2024-02-01" }], condition: "" });
  });

  it("shows each filter as a chip that removes only itself", async () => {
    const user = userEvent.setup();
    const filters: ColumnFilter[] = [
      { column: "price", op: "gt", value: "10" },
      { column: "city", op: "is_empty" },
    ];
    const { onChange } = setUp({ filters, condition: "price < 100" });
    expect(screen.getAllByTestId("filter-chip").map((c) => c.textContent)).toEqual(["price > 10", "city is empty"]);
    await user.click(screen.getByRole("button", { name: "Remove filter price > 10" }));
    expect(onChange).toHaveBeenCalledWith({ filters: [{ column: "city", op: "is_empty" }], condition: "price < 100" });
  });

  it("applies the SQL condition on Enter and shows the engine's error as worded", async () => {
    const user = userEvent.setup();
    const { onChange, rerender } = setUp({ filters: [{ column: "city", op: "contains", value: "ber" }] });
    await user.type(screen.getByLabelText("SQL condition"), "  price > 10 AND day < DATE '2024-01-01'{Enter}");
    expect(onChange).toHaveBeenLastCalledWith({ filters: [{ column: "city", op: "contains", value: "ber" }], condition: "price > 10 AND day < DATE '2024-01-01'" });
    rerender({ error: 'Binder Error: Referenced column "prise" not found' });
    expect(screen.getByRole("alert").textContent).toBe('Binder Error: Referenced column "prise" not found');
  });
});
