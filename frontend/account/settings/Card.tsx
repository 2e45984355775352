import type { ReactNode } from "react";

export function Card({ title, description, children, label }: { title: ReactNode; description?: string; children: ReactNode; label?: string }) {
  return (
    <section className="rounded-lg border border-border bg-background" aria-label={label}>
      <header className="border-b border-border px-4 py-3">
        <h2 className="text-[14px] font-semibold text-foreground">{title}</h2>
        {description && <p className="mt-0.5 text-xs text-muted-foreground">{description}</p>}
      </header>
      <div className="flex flex-col gap-4 px-4 py-4">{children}</div>
    </section>
  );
}

export function Badge({ children, tone = "neutral" }: { children: ReactNode; tone?: "neutral" | "accent" | "muted" }) {
  const tones = {
    neutral: "border-border text-muted-foreground",
    accent: "border-accent/40 bg-accent/10 text-accent",
    muted: "border-border bg-hover text-muted-foreground",
  };
  return <span className={`inline-flex h-5 items-center rounded border px-1.5 text-[11px] font-medium ${tones[tone]}`}>{children}</span>;
}
