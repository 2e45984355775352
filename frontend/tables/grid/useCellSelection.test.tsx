// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useCellSelection } from "./useCellSelection";

const key = (k: string, shiftKey = false) => ({ key: k, shiftKey, ctrlKey: false, altKey: false, metaKey: false });

function setUp(rows = 250) {
  const pages: number[] = [];
  const hook = renderHook((props: { page: number }) =>
    useCellSelection({ bounds: { rows, columns: 3, pageSize: 100 }, page: props.page, goToPage: (p) => pages.push(p), resetKey: "v" }),
  { initialProps: { page: 0 } });
  return { hook, pages };
}

describe("cell selection on the table screen", () => {
  it("arrow keys past the page's last row turn to the next page", () => {
    const { hook, pages } = setUp();
    act(() => hook.result.current.onPointer({ row: 99, column: 1 }, "click"));
    act(() => void hook.result.current.onKey(key("ArrowDown")));
    expect(hook.result.current.selection?.focus).toEqual({ row: 100, column: 1 });
    expect(pages).toEqual([1]);
  });

  it("Page Down with nothing selected turns the page and stops at the last one", () => {
    const { hook, pages } = setUp();
    act(() => void hook.result.current.onKey(key("PageDown")));
    hook.rerender({ page: 2 });
    act(() => void hook.result.current.onKey(key("PageDown")));
    expect(pages).toEqual([1]);
    expect(hook.result.current.selection).toBeNull();
  });

  it("Shift+Page Down extends the range onto the next page", () => {
    const { hook, pages } = setUp();
    act(() => hook.result.current.onPointer({ row: 10, column: 0 }, "click"));
    act(() => void hook.result.current.onKey(key("PageDown", true)));
    expect(hook.result.current.selection).toEqual({ anchor: { row: 10, column: 0 }, focus: { row: 110, column: 0 } });
    expect(pages).toEqual([1]);
  });

  it("Escape lets go of the selection, and is left alone when nothing is selected", () => {
    const { hook } = setUp();
    let handled = true;
    act(() => void (handled = hook.result.current.onKey(key("Escape"))));
    expect(handled).toBe(false);
    act(() => hook.result.current.onPointer({ row: 3, column: 1 }, "click"));
    act(() => void (handled = hook.result.current.onKey(key("Escape"))));
    expect(handled).toBe(true);
    expect(hook.result.current.selection).toBeNull();
  });

  it("leaves keys with Ctrl to the screen's shortcuts", () => {
    const { hook } = setUp();
    let handled = true;
    act(() => void (handled = hook.result.current.onKey({ ...key("ArrowDown"), ctrlKey: true })));
    expect(handled).toBe(false);
  });
});
