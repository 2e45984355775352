// In-memory log of the errors the app caught, newest last, bounded so a fault
// that repeats on every render cannot grow it without end.
export type ErrorLevel = "error" | "warning" | "info";

export interface ErrorLogEntry {
  message: string;
  stack?: string;
  timestamp: string;
  context?: unknown;
  level: ErrorLevel;
}

export const ERROR_LOG_LIMIT = 100;

const entries: ErrorLogEntry[] = [];

export function logError(error: unknown, context?: unknown, level: ErrorLevel = "error"): ErrorLogEntry {
  const err = error instanceof Error ? error : new Error(String(error));
  const entry: ErrorLogEntry = { message: err.message, stack: err.stack, timestamp: new Date().toISOString(), context, level };
  entries.push(entry);
  if (entries.length > ERROR_LOG_LIMIT) entries.splice(0, entries.length - ERROR_LOG_LIMIT);
  console.error(`[${entry.timestamp}] Error:`, error);
  if (context !== undefined) console.error("Context:", context);
  return entry;
}

export function errorLogEntries(): readonly ErrorLogEntry[] {
  return [...entries];
}

export function clearErrorLog(): void {
  entries.length = 0;
}
