// Decoration: squares fading in and out at random cells of a 40-pixel grid.
import { useEffect, useState } from "react";

const CELL = 40;
const SQUARES = 12;

interface Square {
  id: number;
  col: number;
  row: number;
  duration: number;
  delay: number;
}

const randomSquare = (id: number, cols: number, rows: number): Square => ({
  id,
  col: Math.floor(Math.random() * cols),
  row: Math.floor(Math.random() * rows),
  duration: 2 + Math.random() * 3,
  delay: Math.random() * 5,
});

export function FadingGrid({ cols = 16, rows = 20 }: { cols?: number; rows?: number }) {
  const [squares, setSquares] = useState(() => Array.from({ length: SQUARES }, (_, i) => randomSquare(i, cols, rows)));
  useEffect(() => {
    const reduce = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
    if (reduce) return;
    const t = setInterval(() => setSquares((list) => list.map((s) => (Math.random() < 0.3 ? randomSquare(s.id, cols, rows) : s))), 2500);
    return () => clearInterval(t);
  }, [cols, rows]);
  return (
    <svg aria-hidden className="pointer-events-none absolute inset-0 h-full w-full text-border">
      <defs>
        <pattern id="login-grid" width={CELL} height={CELL} patternUnits="userSpaceOnUse">
          <path d={`M ${CELL} 0 L 0 0 0 ${CELL}`} fill="none" stroke="currentColor" strokeWidth="1" />
        </pattern>
      </defs>
      <rect width="100%" height="100%" fill="url(#login-grid)" />
      {squares.map((s) => (
        <rect
          key={`${s.id}-${s.col}-${s.row}`}
          x={s.col * CELL + 1}
          y={s.row * CELL + 1}
          width={CELL - 1}
          height={CELL - 1}
          className="fill-accent/15 motion-safe:animate-pulse"
          style={{ animationDuration: `${s.duration}s`, animationDelay: `${s.delay}s` }}
        />
      ))}
    </svg>
  );
}
