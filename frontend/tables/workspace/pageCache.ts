// The pages of file tables the user has seen or is about to see: an LRU cache
// of pages and the queue that fetches them from the host, one at a time.
//
// A request stays in the queue while its fetch runs, so a caller asking for
// the same page meanwhile joins it instead of fetching twice; a request put in
// front of it meanwhile stays queued when it is removed.
import type { TableData, TableDataRequest, TableView } from "../../host/tables";
import { pageKeyText, type PageKey } from "./pageKey";

export type Priority = "high" | "low";

/** One page request to the host: a file or a chat table's rows, in a view or as they are. */
export type PageFetch = TableDataRequest & { columnNames: string[] };

export type PageFetcher = (request: PageFetch) => Promise<TableData>;

export interface CacheEntry {
  key: PageKey;
  data: TableData;
  lastAccessed: number;
  accessCount: number;
}

interface Waiter {
  resolve(data: TableData): void;
  reject(error: unknown): void;
}

export interface QueuedFetch {
  key: PageKey;
  keyText: string;
  priority: Priority;
  source: FetchSource;
  columnNames: string[];
  sheet?: string;
  waiters: Waiter[];
}

export type FetchSource = ({ filepath: string; csvData?: undefined } | { csvData: string; filepath?: undefined }) & {
  /** The catalogue's row count; omitted when the catalogue has none or the view filters. */
  totalRows?: number;
  /** The sheet of a workbook; omitted for the first sheet and for other files. */
  sheet?: string;
  /** The sort and filters the pages follow; absent for the table as it is. */
  view?: TableView;
};

export interface PageCacheOptions {
  fetchPage: PageFetcher;
  maxPages?: number;
  now?: () => number;
}

export const MAX_CACHED_PAGES = 100;

export class PageCache {
  private readonly entries = new Map<string, CacheEntry>(); // insertion order = least recently used first
  private readonly queue: QueuedFetch[] = [];
  private fetching = false;
  private readonly fetchPage: PageFetcher;
  private readonly now: () => number;
  readonly maxPages: number;
  hits = 0;
  misses = 0;

  constructor(options: PageCacheOptions) {
    this.fetchPage = options.fetchPage;
    this.maxPages = options.maxPages ?? MAX_CACHED_PAGES;
    this.now = options.now ?? Date.now;
  }

  /** Looks a page up, counting a hit (and making it the most recent) or a miss. */
  get(key: PageKey): TableData | null {
    const text = pageKeyText(key);
    const entry = this.entries.get(text);
    if (!entry) {
      this.misses++;
      return null;
    }
    this.hits++;
    entry.accessCount++;
    entry.lastAccessed = this.now();
    this.entries.delete(text);
    this.entries.set(text, entry);
    return entry.data;
  }

  /** Whether the page is cached, without counting or reordering. */
  has(key: PageKey): boolean {
    return this.entries.has(pageKeyText(key));
  }

  set(key: PageKey, data: TableData): void {
    const text = pageKeyText(key);
    const previous = this.entries.get(text);
    if (previous) this.entries.delete(text);
    else if (this.entries.size >= this.maxPages) {
      const oldest = this.entries.keys().next().value;
      if (oldest !== undefined) this.entries.delete(oldest);
    }
    this.entries.set(text, { key, data, lastAccessed: this.now(), accessCount: (previous?.accessCount ?? 0) + 1 });
  }

  /** Key texts, least recently used first. */
  lruOrder(): string[] {
    return [...this.entries.keys()];
  }

  get size(): number {
    return this.entries.size;
  }

  get isFetching(): boolean {
    return this.fetching;
  }

  /** The pending fetches in the order they will run. */
  pending(): readonly QueuedFetch[] {
    return this.queue;
  }

  /** A cached page resolves at once; a queued one is joined; otherwise it is queued by priority. */
  fetch(key: PageKey, priority: Priority, source: FetchSource): Promise<TableData> {
    const text = pageKeyText(key);
    const cached = this.entries.get(text);
    if (cached) return Promise.resolve(cached.data);
    return new Promise<TableData>((resolve, reject) => {
      const waiter = { resolve, reject };
      const queued = this.queue.find((q) => q.keyText === text);
      if (queued) {
        queued.waiters.push(waiter);
        if (priority === "high" && queued.priority === "low") {
          this.queue.splice(this.queue.indexOf(queued), 1);
          queued.priority = "high";
          this.queue.unshift(queued);
        }
        return;
      }
      const request: QueuedFetch = {
        key,
        keyText: text,
        priority,
        source,
        columnNames: [...key.columns],
        sheet: source.sheet,
        waiters: [waiter],
      };
      if (priority === "high") this.queue.unshift(request);
      else this.queue.push(request);
      void this.process();
    });
  }

  /** Reads a page again from the host, past the cache and the queue, and caches the answer. */
  async refetch(key: PageKey, source: FetchSource): Promise<TableData> {
    const data = await this.fetchPage(this.requestFor(key, source));
    this.set(key, data);
    return data;
  }

  clear(): void {
    this.entries.clear();
    this.hits = 0;
    this.misses = 0;
  }

  private requestFor(key: PageKey, source: FetchSource): PageFetch {
    const where = source.filepath !== undefined ? { filepath: source.filepath } : { csvData: source.csvData };
    const request: PageFetch = { ...where, page: key.page, pageSize: key.pageSize, columnNames: [...key.columns] };
    if (source.totalRows !== undefined && source.totalRows > 0) request.totalRows = source.totalRows;
    if (source.sheet !== undefined) request.sheet = source.sheet;
    if (source.view) request.view = source.view;
    return request;
  }

  private async process(): Promise<void> {
    if (this.fetching) return;
    this.fetching = true;
    try {
      while (this.queue.length > 0) {
        const request = this.queue[0];
        try {
          const data = await this.fetchPage(this.requestFor(request.key, request.source));
          this.set(request.key, data);
          for (const w of request.waiters) w.resolve(data);
        } catch (error) {
          for (const w of request.waiters) w.reject(error);
        }
        const at = this.queue.indexOf(request);
        if (at >= 0) this.queue.splice(at, 1);
      }
    } finally {
      this.fetching = false;
    }
  }
}
