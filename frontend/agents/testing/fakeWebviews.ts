// An in-memory stand-in for the host's browser-view commands: views with a
// history of pages, scripted page-script replies, and a log of every command.
import { MAIN_WINDOW_LABEL } from "../../host/names";
import type { CreateWebviewArgs, WebviewCommands, WebviewContent, WebviewInfo } from "../../host/webviews";

export interface FakePage {
  html?: string;
  text?: string;
  title?: string;
}

export class FakeWebviews implements WebviewCommands {
  readonly calls: Array<[string, ...unknown[]]> = [];
  readonly views = new Map<string, { history: string[]; at: number }>();
  /** The reply text evaluate answers with, by script; unlisted scripts answer {"success":true}. */
  evaluateReplies = new Map<string, string>();
  failures = new Map<string, string>();
  /** The downloads each view's pages tried, handed out once by refusedDownloads. */
  refused = new Map<string, string[]>();

  constructor(readonly pages: Record<string, FakePage> = {}) {}

  private step(name: string, ...args: unknown[]): void {
    this.calls.push([name, ...args]);
    const failure = this.failures.get(name);
    if (failure) throw new Error(failure);
  }

  private view(label: string) {
    const view = this.views.get(label);
    if (!view) throw new Error(`Webview '${label}' not found`);
    return view;
  }

  commandNames(): string[] {
    return this.calls.map((c) => c[0]);
  }

  async list(): Promise<WebviewInfo[]> {
    this.step("list_webviews");
    return [...this.views].map(([label, v]) => ({ label, url: v.history[v.at], title: label, parent_label: MAIN_WINDOW_LABEL }));
  }

  async create(args: CreateWebviewArgs): Promise<null> {
    this.step("create_webview", args);
    this.views.set(args.label, { history: [args.url], at: 0 });
    return null;
  }

  async goto(label: string, url: string, waitUntil?: string): Promise<null> {
    this.step("goto", label, url, waitUntil);
    const view = this.view(label);
    view.history = [...view.history.slice(0, view.at + 1), url];
    view.at = view.history.length - 1;
    return null;
  }

  async goBack(label: string): Promise<null> {
    this.step("goback", label);
    const view = this.view(label);
    view.at = Math.max(0, view.at - 1);
    return null;
  }

  async goForward(label: string): Promise<null> {
    this.step("goforward", label);
    const view = this.view(label);
    view.at = Math.min(view.history.length - 1, view.at + 1);
    return null;
  }

  async reload(label: string): Promise<null> {
    this.step("reload", label);
    this.view(label);
    return null;
  }

  async evaluate(label: string, script: string): Promise<string> {
    this.step("evaluate", label, script);
    this.view(label);
    return this.evaluateReplies.get(script) ?? '{"success":true}';
  }

  async getContent(label: string): Promise<WebviewContent> {
    this.step("get_content", label);
    const url = await this.currentUrl(label);
    const page = this.pages[url] ?? {};
    return { html: page.html ?? "", text: page.text ?? "", title: page.title ?? "", url };
  }

  async getUrl(label: string): Promise<string> {
    this.step("get_webview_url", label);
    return this.currentUrl(label);
  }

  async refusedDownloads(label: string): Promise<string[]> {
    this.step("webview_refused_downloads", label);
    this.view(label);
    const refused = this.refused.get(label) ?? [];
    this.refused.delete(label);
    return refused;
  }

  private async currentUrl(label: string): Promise<string> {
    const view = this.view(label);
    return view.history[view.at];
  }
}
