// @vitest-environment jsdom
// The message list follows a resize only for a reader who was at the newest message.
import { cleanup, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useStayAtEnd } from "./useStayAtEnd";

let resized: (() => void) | null = null;

function List() {
  const ref = useRef<HTMLDivElement>(null);
  useStayAtEnd(ref, true);
  return <div ref={ref} data-testid="list" />;
}

/** A box `client` px high over `content` px of messages, scrolled to `top`. */
function layout(box: HTMLElement, { content, client, top }: { content: number; client: number; top: number }) {
  Object.defineProperty(box, "scrollHeight", { configurable: true, value: content });
  Object.defineProperty(box, "clientHeight", { configurable: true, value: client });
  box.scrollTop = top;
}

beforeEach(() => {
  globalThis.ResizeObserver = class {
    constructor(callback: () => void) {
      resized = callback;
    }
    observe() {}
    disconnect() {
      resized = null;
    }
  } as unknown as typeof ResizeObserver;
});
afterEach(() => cleanup());

describe("useStayAtEnd", () => {
  it.each([
    ["at the end", 600, 1400],
    ["a few pixels from the end", 590, 1400],
    ["scrolled up to earlier messages", 100, 100],
  ])("a reader %s (scrolled to %i) is at %i after the window shrinks", (_case, top, expected) => {
    const box = render(<List />).getByTestId("list");
    layout(box, { content: 1000, client: 400, top });
    box.dispatchEvent(new Event("scroll"));
    layout(box, { content: 1400, client: 300, top }); // narrower: the same messages wrap to more lines
    resized!();
    expect(box.scrollTop).toBe(expected);
  });

  it("stops watching when the list goes away", () => {
    render(<List />).unmount();
    expect(resized).toBeNull();
  });
});
