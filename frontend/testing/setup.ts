// What the component tests need from a browser that jsdom does not provide.
import { afterEach } from "vitest";

if (typeof window !== "undefined") {
  const { cleanup } = await import("@testing-library/react");
  afterEach(() => {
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
}

/** A matchMedia whose "(prefers-color-scheme: dark)" answer the test controls. */
export function installMatchMedia(dark: boolean): FakeMediaQuery {
  let prefersDark = dark;
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  window.matchMedia = (query: string) =>
    ({
      media: query,
      get matches() {
        return query.includes("dark") ? prefersDark : false;
      },
      addEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.delete(listener),
      onchange: null,
      addListener() {},
      removeListener() {},
      dispatchEvent: () => true,
    }) as unknown as MediaQueryList;
  return {
    setDark(next) {
      prefersDark = next;
      for (const listener of [...listeners]) listener({ matches: next } as MediaQueryListEvent);
    },
  };
}
