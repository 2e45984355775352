// Message text as markdown with GFM tables, strikethrough and task lists.
// Raw HTML in the text is shown as text, never rendered; links open in the
// default browser, and only http, https and mailto addresses.
import { memo, type MouseEvent } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { opener } from "../../host/opener";
import { isOpenableLink } from "./safeLinks";

function openOutside(event: MouseEvent<HTMLAnchorElement>, href: string | undefined) {
  event.preventDefault();
  if (!isOpenableLink(href)) return;
  opener.openUrl(href).catch((error) => console.error("Failed to open link:", error));
}

const components: Components = {
  a: ({ href, children }) => (
    <a
      href={isOpenableLink(href) ? href : undefined}
      onClick={(e) => openOutside(e, href)}
      className="text-accent underline underline-offset-2 hover:brightness-110"
      title={isOpenableLink(href) ? href : undefined}
    >
      {children}
    </a>
  ),
  input: ({ checked, type }) =>
    type === "checkbox" ? <input type="checkbox" checked={!!checked} readOnly disabled className="mr-1.5 align-middle" /> : null,
  table: ({ children }) => (
    <div className="my-2 overflow-x-auto">
      <table className="border-collapse text-[13px] tabular-nums">{children}</table>
    </div>
  ),
  th: ({ children }) => <th className="border border-border bg-surface px-2 py-1 text-left font-semibold">{children}</th>,
  td: ({ children }) => <td className="border border-border px-2 py-1">{children}</td>,
  code: ({ children, className }) => (
    <code className={`rounded bg-surface px-1 py-0.5 font-mono text-[12px] ${className ?? ""}`}>{children}</code>
  ),
  pre: ({ children }) => <pre className="my-2 overflow-x-auto rounded-md border border-border bg-surface p-2 [&_code]:bg-transparent [&_code]:p-0">{children}</pre>,
  ul: ({ children, className }) => (
    <ul className={className?.includes("contains-task-list") ? "my-1 list-none pl-1" : "my-1 list-disc pl-5"}>{children}</ul>
  ),
  ol: ({ children }) => <ol className="my-1 list-decimal pl-5">{children}</ol>,
  p: ({ children }) => <p className="my-1 leading-relaxed">{children}</p>,
  h1: ({ children }) => <h3 className="mt-2 mb-1 text-[15px] font-semibold">{children}</h3>,
  h2: ({ children }) => <h3 className="mt-2 mb-1 text-[14px] font-semibold">{children}</h3>,
  h3: ({ children }) => <h4 className="mt-2 mb-1 text-[13px] font-semibold">{children}</h4>,
  blockquote: ({ children }) => <blockquote className="my-1 border-l-2 border-border pl-3 text-muted-foreground">{children}</blockquote>,
};

export const Markdown = memo(function Markdown({ text }: { text: string }) {
  return (
    <div className="min-w-0 text-[13px] break-words text-foreground" data-testid="markdown">
      <ReactMarkdown remarkPlugins={[remarkGfm]} skipHtml components={components}>
        {text}
      </ReactMarkdown>
    </div>
  );
});
