import { Construction } from "lucide-react";
import { EmptyState } from "../../ui/EmptyState";

/** The body of a screen that a later version of the app fills in. */
export function UnfinishedScreen({ what }: { what: string }) {
  return (
    <div className="flex flex-1 items-center justify-center" data-unfinished>
      <EmptyState icon={Construction} title={`${what} is not available yet`} description="This part of Grid Wren is still being built." />
    </div>
  );
}
