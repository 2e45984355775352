import { useEffect } from "react";

/** Ctrl+B does nothing on screens whose second sidebar panel is hidden (account, help). */
export function useSwallowSidebarToggle(): void {
  useEffect(() => {
    const swallow = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "b") e.stopImmediatePropagation();
    };
    // Capture on the window runs before any other key listener.
    window.addEventListener("keydown", swallow, true);
    return () => window.removeEventListener("keydown", swallow, true);
  }, []);
}
