// What the component tests need from a browser that jsdom does not provide.
import { afterEach } from "vitest";

if (typeof window !== "undefined") {
  const { cleanup } = await import("@testing-library/react");
  afterEach(async () => {
    // A toast closed by the test removes itself a moment later (a timer of the toast library's); let it finish
    // while the page still exists, or it would fire after the test file's page is gone and fail the run.
    if (document.querySelector("[data-sonner-toast]")) await new Promise((resolve) => setTimeout(resolve, 300));
    cleanup();
    localStorage.clear();
  });

  // Radix measures its popups and captures the pointer.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
  Element.prototype.scrollIntoView ??= function () {};
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= function () {};
  if (!window.matchMedia) installMatchMedia(false);
}

export interface FakeMediaQuery {
  /** Changes the desktop's dark preference and tells the listeners, as the web engine would. */
  setDark(dark: boolean): void;
  /** Resizes the window as far as "(max-width: …)" queries can tell. */
  setWidth(width: number): void;
}

/** A matchMedia that answers the dark preference and max-width queries from values the test controls. */
export function installMatchMedia(dark: boolean, width = 1280): FakeMediaQuery {
  const state = { dark, width };
  const evaluate = (query: string) => {
    if (query.includes("prefers-color-scheme: dark")) return state.dark;
    const maxWidth = /max-width:\s*(\d+)px/.exec(query);
    return maxWidth ? state.width <= Number(maxWidth[1]) : false;
  };
  const listeners = new Map<(event: MediaQueryListEvent) => void, string>();
  window.matchMedia = (query: string) =>
    ({
      media: query,
      get matches() {
        return evaluate(query);
      },
      addEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.set(listener, query),
      removeEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.delete(listener),
      onchange: null,
      addListener() {},
      removeListener() {},
      dispatchEvent: () => true,
    }) as unknown as MediaQueryList;
  const notify = () => {
    for (const [listener, query] of [...listeners]) listener({ matches: evaluate(query), media: query } as MediaQueryListEvent);
  };
  return {
    setDark(next) {
      state.dark = next;
      notify();
    },
    setWidth(next) {
      state.width = next;
      notify();
    },
  };
}
