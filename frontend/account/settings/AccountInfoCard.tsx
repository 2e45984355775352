import { initialsOf } from "../callbackLink";
import type { User } from "../../store/credentials/useUserStore";
import { Card } from "./Card";

export function Avatar({ user, size = "size-10" }: { user: Pick<User, "name" | "email" | "picture"> | null; size?: string }) {
  if (user?.picture) return <img src={user.picture} alt="" className={`${size} shrink-0 rounded-full object-cover`} referrerPolicy="no-referrer" />;
  return (
    <span className={`${size} flex shrink-0 items-center justify-center rounded-full bg-accent/15 text-[13px] font-semibold text-accent`}>
      {initialsOf(user?.name, user?.email)}
    </span>
  );
}

export function AccountInfoCard({ user }: { user: User }) {
  return (
    <Card
      title={
        <span className="flex items-center gap-3">
          <Avatar user={{ ...user, picture: null }} />
          <span>
            {user.name}
            <span className="block text-xs font-normal text-muted-foreground">Account Information</span>
          </span>
        </span>
      }
      label="Account Information"
    >
      <dl className="grid grid-cols-[80px_1fr] gap-y-1.5 text-[13px]">
        <dt className="text-muted-foreground">Name</dt>
        <dd className="text-foreground">{user.name}</dd>
        <dt className="text-muted-foreground">Email</dt>
        <dd className="text-foreground">{user.email}</dd>
      </dl>
    </Card>
  );
}
