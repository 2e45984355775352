// The moment the shell's first screen is on screen, as the start-up benchmark reads it ("gw:first-screen"),
// and the work that waits for it.
export const FIRST_SCREEN_MARK = "gw:first-screen";

let painted: Promise<void> | null = null;

/**
 * Marks the first painted frame after the caller's first commit, once per page: the animation frame callback
 * runs before that frame is painted, a task queued from it runs after. Answers when the mark is set.
 */
export function markFirstScreenPainted(): Promise<void> {
  painted ??= new Promise<void>((resolve) => {
    requestAnimationFrame(() =>
      setTimeout(() => {
        performance.mark(FIRST_SCREEN_MARK);
        resolve();
      }, 0),
    );
  });
  return painted;
}
