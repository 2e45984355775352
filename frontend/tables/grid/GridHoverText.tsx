// The grid's one tooltip: the whole text of a cut cell or header, and the
// name of the hide button. Native title tooltips are not used: WebKitGTK
// leaves one on screen when its element goes away under the pointer, as when
// the user switches tables. This one lives with the grid and goes with it.
import { useEffect, useState, type RefObject } from "react";
import { createPortal } from "react-dom";

/** The text to show for an element (`data-hover-text`), only when its own text is cut with `data-hover-when-cut`. */
const HOVER_TEXT = "data-hover-text";
const HOVER_WHEN_CUT = "data-hover-when-cut";

const DELAY_MS = 500;
const MAX_WIDTH = 480;

interface Shown {
  text: string;
  left: number;
  top: number;
  above: boolean;
}

export function GridHoverText({ container, contentKey }: { container: RefObject<HTMLElement | null>; contentKey: unknown }) {
  const [shown, setShown] = useState<Shown | null>(null);

  useEffect(() => {
    const root = container.current;
    if (!root) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let current: Element | null = null;
    const hide = () => {
      clearTimeout(timer);
      current = null;
      setShown(null);
    };
    const over = (event: MouseEvent) => {
      const target = event.target instanceof Element ? event.target.closest(`[${HOVER_TEXT}]`) : null;
      if (target === current) return;
      hide();
      if (!(target instanceof HTMLElement)) return;
      if (target.hasAttribute(HOVER_WHEN_CUT) && target.scrollWidth <= target.clientWidth) return;
      current = target;
      timer = setTimeout(() => {
        const box = target.getBoundingClientRect();
        const above = box.bottom + 40 > window.innerHeight;
        setShown({
          text: target.getAttribute(HOVER_TEXT) ?? "",
          left: Math.max(4, Math.min(box.left, window.innerWidth - MAX_WIDTH - 4)),
          top: above ? box.top - 4 : box.bottom + 4,
          above,
        });
      }, DELAY_MS);
    };
    root.addEventListener("mouseover", over);
    root.addEventListener("mouseleave", hide);
    root.addEventListener("mousedown", hide);
    root.addEventListener("scroll", hide, { passive: true });
    return () => {
      clearTimeout(timer);
      root.removeEventListener("mouseover", over);
      root.removeEventListener("mouseleave", hide);
      root.removeEventListener("mousedown", hide);
      root.removeEventListener("scroll", hide);
    };
  }, [container]);

  // New rows under a still pointer (a page flip by key) make the text shown stale.
  useEffect(() => setShown(null), [contentKey]);

  if (!shown) return null;
  return createPortal(
    <div
      role="tooltip"
      className="pointer-events-none fixed z-50 rounded-md border border-border bg-surface px-2 py-1 text-xs break-words whitespace-pre-wrap text-foreground shadow-sm"
      style={{ left: shown.left, top: shown.top, maxWidth: MAX_WIDTH, transform: shown.above ? "translateY(-100%)" : undefined }}
    >
      {shown.text}
    </div>,
    document.body,
  );
}
