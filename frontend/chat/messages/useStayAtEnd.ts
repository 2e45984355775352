import { useEffect, type RefObject } from "react";

/** How close to the end (px) still counts as reading the newest message. */
const NEAR_END = 24;

/**
 * Keeps a scrolled list at its end while its box changes size (the window made
 * smaller or larger), as long as the reader was at the end; someone who scrolled
 * up to read earlier messages keeps their place.
 */
export function useStayAtEnd(list: RefObject<HTMLElement | null>, mounted: boolean): void {
  useEffect(() => {
    const box = list.current;
    if (!mounted || !box || typeof ResizeObserver === "undefined") return;
    let atEnd = true;
    const onScroll = () => {
      atEnd = box.scrollHeight - box.scrollTop - box.clientHeight <= NEAR_END;
    };
    const observer = new ResizeObserver(() => {
      if (atEnd) box.scrollTop = box.scrollHeight;
    });
    box.addEventListener("scroll", onScroll, { passive: true });
    observer.observe(box);
    return () => {
      observer.disconnect();
      box.removeEventListener("scroll", onScroll);
    };
  }, [list, mounted]);
}
