// The service token is synced when the window gains focus, at most once a minute.
export const SYNC_INTERVAL_MS = 60_000;

export class FocusSync {
  private lastStart: number | null = null;

  constructor(
    private readonly sync: () => Promise<void>,
    private readonly now: () => number = Date.now,
  ) {}

  /** Called on every focus; starts a sync when one is due and answers whether it did. */
  onFocus(canSync: boolean): boolean {
    if (!canSync) return false;
    const now = this.now();
    if (this.lastStart !== null && now - this.lastStart < SYNC_INTERVAL_MS) return false;
    this.lastStart = now;
    this.sync().catch(() => {
      /* sync failures are silent */
    });
    return true;
  }
}
