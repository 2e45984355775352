// Transient notices the agents show (loading, then success or error under the
// same id). The shell installs the app's notification host; until then, and in
// tests, notices only go to the console.
export interface NoticeOptions {
  id?: string;
  description?: string;
  /** Milliseconds. */
  duration?: number;
}

export interface Notifier {
  loading(title: string, options?: NoticeOptions): void;
  success(title: string, options?: NoticeOptions): void;
  error(title: string, options?: NoticeOptions): void;
  dismiss(id: string): void;
}

const consoleNotifier: Notifier = {
  loading: (title, o) => console.info("[notice:loading]", title, o?.description ?? ""),
  success: (title, o) => console.info("[notice:success]", title, o?.description ?? ""),
  error: (title, o) => console.info("[notice:error]", title, o?.description ?? ""),
  dismiss: () => {},
};

let current: Notifier = consoleNotifier;

export function setAgentNotifier(notifier: Notifier | null): void {
  current = notifier ?? consoleNotifier;
}

export const notices: Notifier = {
  loading: (title, options) => current.loading(title, options),
  success: (title, options) => current.success(title, options),
  error: (title, options) => current.error(title, options),
  dismiss: (id) => current.dismiss(id),
};
